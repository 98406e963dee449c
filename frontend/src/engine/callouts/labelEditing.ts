// Editing a callout's label in place: each keystroke resizes the callout, the end tidies it.
import { calloutLabelOffset, measureCallout, modeOf, resolveCalloutColor } from '../geometry/callout';
import type { ShapeItem } from '../model';
import { defaultShapeTextSize } from '../text/textEditing';

/** The patch of one keystroke (stored without an undo step). */
export function calloutLabelKeystroke(callout: ShapeItem, buffer: string): Partial<ShapeItem> {
  const m = measureCallout(callout.calloutMode, buffer, callout.textFontSize);
  return { text: buffer, width: m.width, height: m.height };
}

/** The patch when the edit ends: no label when only blanks are left, else the trimmed label. */
export function endCalloutLabelEdit(callout: ShapeItem, buffer: string): Partial<ShapeItem> {
  const text = buffer.trim();
  if (text === '') return { text: undefined };
  const mode = modeOf(callout.calloutMode);
  const textFontSize = callout.textFontSize ?? defaultShapeTextSize(callout);
  const m = measureCallout(mode, text, textFontSize);
  const textColor =
    callout.textColor ??
    (mode === 'number' ? undefined : resolveCalloutColor(mode, callout.calloutVariant, callout.calloutColor));
  return { text, textFontSize, width: m.width, height: m.height, ...(textColor ? { textColor } : {}) };
}

/** The label field on screen, relative to the callout's top-left, at view scale s. */
export function calloutLabelFieldBox(
  callout: ShapeItem,
  s: number,
): { left: number; width: number; height: number; fontPx: number } {
  const m = measureCallout(callout.calloutMode, callout.text, callout.textFontSize);
  const W = callout.width > 0 ? callout.width : m.width;
  const H = callout.height > 0 ? callout.height : m.height;
  const scale = Math.min(W / m.baseWidth, H / m.baseHeight);
  const left = calloutLabelOffset(callout.calloutMode) * scale * s;
  const fontPx = 24 * scale * s;
  return { left, width: Math.max(40, W * s - left), height: Math.max(30 * scale * s, 1.5 * fontPx), fontPx };
}
