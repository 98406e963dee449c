import type { PathSink } from '../path';
import type { Box } from '../rect';

/** Outline geometry of one shape kind, in the shape's unrotated frame. */
export interface ShapeGeometry {
  /** The filled outline. */
  traceBody(sink: PathSink, box: Box, roundness: number): void;
  /** The path a border of width b is stroked along, so that the stroke lies inside the outline. */
  traceBorder(sink: PathSink, box: Box, roundness: number, b: number): void;
  /** The area the shape's own text is clipped to, `pad` inside the outline. */
  traceTextArea(sink: PathSink, box: Box, roundness: number, pad: number): void;
  /** Whether an unrotated point lies on the drawn shape, edges inclusive. */
  contains(box: Box, x: number, y: number): boolean;
}
