// A store for tests: a fixed clock and undo guards that end at once.
import type { ItemValues } from './itemOps';
import { createItemStore, type ItemStore } from './createItemStore';
import type { ItemStoreOptions } from './config';
import type { StoreKind } from './state';
import { createShapeFromDefaults, defaultPenDefaults, defaultShapeStyle, type StrokePoint } from '../model';

export const FIXED_NOW = 1_700_000_000_000;

export function testStore(kind: StoreKind, options: ItemStoreOptions = {}): ItemStore {
  return createItemStore(kind, { now: () => FIXED_NOW, afterEvent: (task) => task(), ...options });
}

export const box = (x: number, y: number, w = 100, h = 50): ItemValues<'shape'> =>
  createShapeFromDefaults(defaultShapeStyle, x, y, w, h);

export const callout = (): ItemValues<'shape'> => ({ ...box(0, 0, 30, 30), type: 'callout', calloutMode: 'number' });

const point = (x: number, y: number): StrokePoint => ({ x, y, pressure: 0.5, timestamp: 0 });

export const pen = (width = defaultPenDefaults.width): ItemValues<'penStroke'> => ({
  type: 'pen',
  points: [point(0, 0), point(10, 10)],
  ...defaultPenDefaults,
  width,
  rotation: 0,
});

export const line = (): ItemValues<'lineStroke'> => ({
  type: 'line',
  startX: 0,
  startY: 0,
  endX: 50,
  endY: 0,
  style: 'solid',
  width: 4,
  color: '#359E92',
  opacity: 100,
});

export const arrow = (over: Partial<ItemValues<'arrowStroke'>> = {}): ItemValues<'arrowStroke'> => ({
  type: 'arrow',
  startX: 0,
  startY: 0,
  endX: 80,
  endY: 0,
  style: 'solid',
  headType: 'thin',
  width: 3,
  color: '#1F1F20',
  opacity: 100,
  ...over,
});

export const image = (): ItemValues<'whiteboardImage'> => ({
  type: 'image',
  x: 0,
  y: 0,
  width: 20,
  height: 20,
  rotation: 0,
  opacity: 100,
  dataUrl: 'data:image/png;base64,',
});
