import { circle } from './circle';
import { diamond } from './diamond';
import { hexagon } from './hexagon';
import type { ShapeGeometry } from './kind';
import { rectangle, roundedRectangle } from './rectangle';
import { stickyNote } from './stickyNote';
import { triangle } from './triangle';

export type { ShapeGeometry } from './kind';
export { cornerRadius, ROUNDED_RECTANGLE_MIN_RADIUS } from './rectangle';
export { foldSize, traceFold, STICKY_FOLD_SHADE } from './stickyNote';
export { hexagonVertices } from './hexagon';
export { triangleVertices } from './triangle';

/** Outline geometry by shape tag. Callouts draw themselves; unknown tags have no outline. */
const SHAPE_GEOMETRY: Readonly<Record<string, ShapeGeometry>> = {
  rectangle,
  'rounded-rectangle': roundedRectangle,
  circle,
  triangle,
  polygon: hexagon,
  diamond,
  'sticky-note': stickyNote,
};

export function shapeGeometry(type: string): ShapeGeometry | undefined {
  return Object.prototype.hasOwnProperty.call(SHAPE_GEOMETRY, type) ? SHAPE_GEOMETRY[type] : undefined;
}
