// Copies made by "duplicate": the same record moved right and down, without id and zIndex.
import { moduleOf } from '../kinds/table';
import type { Drawable } from '../model';
import { DUPLICATE_OFFSET_UNITS as D } from './constants';

type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;
export type DrawableValues = DistributiveOmit<Drawable, 'id' | 'zIndex'>;

const moved = (item: Drawable): Drawable => moduleOf(item).moveBy(item, D, D);

/** The copy's fields; a copied connector is a free arrow (its shape links are dropped). */
export function duplicateValues(item: Drawable): DrawableValues {
  const copy = moved(item) as Drawable & { sourceShapeId?: string; targetShapeId?: string };
  const { id: _id, zIndex: _z, sourceShapeId: _s, targetShapeId: _t, ...values } = copy;
  return values as DrawableValues;
}
