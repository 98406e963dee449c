import { zIndexOf, type ShapeItem } from '../model';

/** A callout that shows a number: mode "number", or no mode at all. */
export const isNumberCallout = (shape: ShapeItem): boolean =>
  shape.type === 'callout' && (shape.calloutMode === undefined || shape.calloutMode === 'number');

/**
 * Numbers the number-mode callouts start, start + 1, ... in ascending zIndex order (ties in list
 * order). Only callouts whose number changes get new records; the same list comes back when none do.
 */
export function renumberCallouts(shapes: readonly ShapeItem[], start = 1): readonly ShapeItem[] {
  const numbered = shapes
    .map((shape, position) => ({ shape, position }))
    .filter(({ shape }) => isNumberCallout(shape))
    .sort((a, b) => zIndexOf(a.shape) - zIndexOf(b.shape) || a.position - b.position);
  let result: ShapeItem[] | null = null;
  numbered.forEach(({ shape, position }, k) => {
    const calloutNumber = start + k;
    if (shape.calloutNumber === calloutNumber) return;
    result ??= shapes.slice();
    result[position] = { ...shape, calloutNumber };
  });
  return result ?? shapes;
}

/** The number a new number-mode callout gets. */
export const nextCalloutNumber = (shapes: readonly ShapeItem[], start = 1): number =>
  shapes.filter(isNumberCallout).length + start;
