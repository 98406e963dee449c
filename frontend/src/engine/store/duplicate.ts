// Copies made by "duplicate": the same record moved right and down, without id and zIndex.
import type { Drawable, StrokePoint } from '../model';
import { DUPLICATE_OFFSET_UNITS as D } from './constants';

type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;
export type DrawableValues = DistributiveOmit<Drawable, 'id' | 'zIndex'>;

const movePoints = (points: readonly StrokePoint[]): StrokePoint[] => points.map((p) => ({ ...p, x: p.x + D, y: p.y + D }));

function moved(item: Drawable): Drawable {
  switch (item.type) {
    case 'pen':
    case 'highlighter':
    case 'effect': {
      const stroke = item as Extract<Drawable, { points: StrokePoint[] }>;
      return { ...stroke, points: movePoints(stroke.points) };
    }
    case 'line':
    case 'arrow': {
      const segment = item as Extract<Drawable, { startX: number }>;
      return { ...segment, startX: segment.startX + D, startY: segment.startY + D, endX: segment.endX + D, endY: segment.endY + D };
    }
    default: {
      const boxed = item as Extract<Drawable, { x: number }>;
      return { ...boxed, x: boxed.x + D, y: boxed.y + D };
    }
  }
}

/** The copy's fields; a copied connector is a free arrow (its shape links are dropped). */
export function duplicateValues(item: Drawable): DrawableValues {
  const copy = moved(item) as Drawable & { sourceShapeId?: string; targetShapeId?: string };
  const { id: _id, zIndex: _z, sourceShapeId: _s, targetShapeId: _t, ...values } = copy;
  return values as DrawableValues;
}
