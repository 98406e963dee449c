// Small helpers for the kinds' eraser entries.
import type { Drawable } from '../model';
import type { EraseResult } from './module';

export const MISS = { kind: 'miss' } as const;
const DELETE = { kind: 'delete' } as const;

export const deleteIf = (hit: boolean): EraseResult<never> => (hit ? DELETE : MISS);

/** Pieces of a cut, or a miss when the eraser did not touch the item. */
export function piecesOf<T extends Drawable>(pieces: readonly T[] | null): EraseResult<T> {
  return pieces ? { kind: 'replace', items: pieces } : MISS;
}
