// The item lists each kind writes, in the order written. The editor-only spotlights and insets are
// never part of a project.
import type { ItemLists, ScreenshotImage } from '../engine/model';

type CommonLists = Pick<
  ItemLists,
  'shapes' | 'penStrokes' | 'highlighterStrokes' | 'lineStrokes' | 'arrowStrokes' | 'textItems' | 'effectRegions'
>;

/** Screenshot and video-annotation projects. */
export interface EditorItemLists extends CommonLists {
  screenshotImages: readonly ScreenshotImage[];
}

export type WhiteboardItemLists = CommonLists & Pick<ItemLists, 'whiteboardImages'>;

export const EDITOR_LIST_KEYS = [
  'shapes',
  'penStrokes',
  'highlighterStrokes',
  'lineStrokes',
  'arrowStrokes',
  'textItems',
  'screenshotImages',
  'effectRegions',
] as const;
export const WHITEBOARD_LIST_KEYS = [
  'shapes',
  'penStrokes',
  'highlighterStrokes',
  'lineStrokes',
  'arrowStrokes',
  'textItems',
  'whiteboardImages',
  'effectRegions',
] as const;

export function pickLists<K extends string>(
  source: Partial<Record<K, readonly unknown[]>>,
  keys: readonly K[],
): Record<K, readonly unknown[]> {
  const out = {} as Record<K, readonly unknown[]>;
  for (const key of keys) out[key] = source[key] ?? [];
  return out;
}

export function emptyLists<K extends string>(keys: readonly K[]): Record<K, never[]> {
  const out = {} as Record<K, never[]>;
  for (const key of keys) out[key] = [];
  return out;
}
