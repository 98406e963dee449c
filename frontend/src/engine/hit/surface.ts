/**
 * Which drawing surface asks: the editor's and overlay's `ShapeCanvas`, or the whiteboard's
 * `WhiteboardCanvas`. A few rules (callout hits, port radius and hexagon ports) differ.
 */
export type Surface = 'editor' | 'whiteboard';

/** Hit tolerance around strokes and lines, in screen pixels. */
export const HIT_TOLERANCE_PX = 10;
/** Grab distance of a selected line's or arrow's ends, in screen pixels. */
export const END_GRAB_PX = 12;
