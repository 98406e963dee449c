import { roundedRectPath } from '../path';
import { boxContains, type Box } from '../rect';
import type { ShapeGeometry } from './kind';

/** The smallest corner radius of a "rounded-rectangle". */
export const ROUNDED_RECTANGLE_MIN_RADIUS = 20;

export function cornerRadius(box: Box, roundness: number): number {
  return Math.max(0, Math.min(roundness, Math.min(Math.abs(box.width), Math.abs(box.height)) / 2));
}

export function traceRectTextArea(
  sink: Parameters<ShapeGeometry['traceTextArea']>[0],
  box: Box,
  roundness: number,
  pad: number,
): void {
  const r = Math.max(0, Math.min(roundness, Math.min(box.width, box.height) / 2));
  roundedRectPath(sink, box.x + pad, box.y + pad, box.width - 2 * pad, box.height - 2 * pad, Math.max(0, r - pad));
}

function rectangleWith(roundnessOf: (roundness: number) => number): ShapeGeometry {
  return {
    traceBody(sink, box, roundness) {
      roundedRectPath(sink, box.x, box.y, box.width, box.height, cornerRadius(box, roundnessOf(roundness)));
    },
    traceBorder(sink, box, roundness, b) {
      const r = cornerRadius(box, roundnessOf(roundness));
      roundedRectPath(sink, box.x + b / 2, box.y + b / 2, box.width - b, box.height - b, Math.max(0, r - b / 2));
    },
    traceTextArea(sink, box, roundness, pad) {
      traceRectTextArea(sink, box, roundnessOf(roundness), pad);
    },
    contains: boxContains,
  };
}

export const rectangle = rectangleWith((roundness) => roundness);
export const roundedRectangle = rectangleWith((roundness) => Math.max(roundness, ROUNDED_RECTANGLE_MIN_RADIUS));
