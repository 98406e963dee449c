import type { EffectRegion } from '../model';
import type { PaintState } from './paintState';

/** Effect regions are painted by the render engine's scene pass, which owns their source pixels. */
export function paintEffectRegion(state: PaintState, region: EffectRegion): void {
  void state;
  void region;
}
