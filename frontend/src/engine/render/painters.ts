import type { Drawable, EffectRegion, HighlighterStroke, ShapeItem } from '../model';

/**
 * A painter draws one item in item space on a context whose transform the caller has set, and
 * leaves the context state as it found it. `viewScale` is screen pixels per item unit.
 */
export type ItemPainter<T extends Drawable> = (ctx: CanvasRenderingContext2D, item: T, viewScale: number) => void;

/**
 * Painters that live with their own features (callouts, highlighter strokes, blur / pixelate /
 * redact regions) register here when their module loads. Until one is registered its items draw
 * nothing: no stand-in is painted.
 */
export interface FeaturePainters {
  callout: ItemPainter<ShapeItem>;
  highlighter: ItemPainter<HighlighterStroke>;
  effect: ItemPainter<EffectRegion>;
}

const registered: Partial<FeaturePainters> = {};

export function registerPainter<K extends keyof FeaturePainters>(kind: K, painter: FeaturePainters[K]): void {
  registered[kind] = painter;
}

export function unregisterPainter(kind: keyof FeaturePainters): void {
  delete registered[kind];
}

export function featurePainter<K extends keyof FeaturePainters>(kind: K): FeaturePainters[K] | undefined {
  return registered[kind];
}
