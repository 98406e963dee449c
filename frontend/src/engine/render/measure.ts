/** A context used only to measure text; null where the page offers no canvas (tests, workers). */
let measureContext: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null | undefined;

export type TextMeasurer = Pick<CanvasRenderingContext2D, 'measureText'> & { font: string };

export function getMeasureContext(): TextMeasurer | null {
  if (measureContext !== undefined) return measureContext;
  measureContext = null;
  try {
    if (typeof OffscreenCanvas !== 'undefined') measureContext = new OffscreenCanvas(1, 1).getContext('2d');
    else if (typeof document !== 'undefined') measureContext = document.createElement('canvas').getContext('2d');
  } catch {
    measureContext = null;
  }
  return measureContext;
}

/** Lets tests and hosts without a canvas supply their own measurer (null forces the estimate). */
export function setMeasureContext(ctx: TextMeasurer | null): void {
  measureContext = ctx as CanvasRenderingContext2D | null;
}
