/** A context used only to measure text; null where the page offers no canvas (tests, workers). */
let measureContext: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null | undefined;

/**
 * Bumped whenever measured widths may have changed (a web font finished loading, another
 * measurer was set), so layouts cached per record are measured again.
 */
let measureVersion = 0;
let watchingFonts = false;
const listeners = new Set<() => void>();

function bump(): void {
  measureVersion++;
  for (const listener of listeners) listener();
}

/** Told whenever measured widths may have changed; returns the unsubscribe function. */
export function onTextMeasureChange(listener: () => void): () => void {
  textMeasureVersion();
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function textMeasureVersion(): number {
  if (!watchingFonts) {
    watchingFonts = true;
    if (typeof document !== 'undefined' && document.fonts && typeof document.fonts.addEventListener === 'function') {
      document.fonts.addEventListener('loadingdone', bump);
    }
  }
  return measureVersion;
}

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
  bump();
}
