// Small record builders for tests of the engine; every field not given takes the tool default.
import {
  connectorDefaults,
  createShapeFromDefaults,
  defaultPenDefaults,
  defaultShapeStyle,
  defaultTextDefaults,
} from './defaults';
import {
  emptyItemLists,
  type ArrowStroke,
  type ItemLists,
  type PenStroke,
  type ShapeItem,
  type TextItem,
} from './types';

export const shapeAt = (id: string, zIndex: number, over: Partial<ShapeItem> = {}): ShapeItem => ({
  ...createShapeFromDefaults(defaultShapeStyle, 0, 0, 100, 50),
  id,
  zIndex,
  ...over,
});

export const penAt = (id: string, zIndex: number, over: Partial<PenStroke> = {}): PenStroke => ({
  id,
  zIndex,
  type: 'pen',
  points: [{ x: 0, y: 0, pressure: 0.5, timestamp: 0 }],
  ...defaultPenDefaults,
  rotation: 0,
  ...over,
});

export const arrowAt = (id: string, zIndex: number, over: Partial<ArrowStroke> = {}): ArrowStroke => ({
  id,
  zIndex,
  type: 'arrow',
  startX: 0,
  startY: 0,
  endX: 100,
  endY: 0,
  ...connectorDefaults,
  ...over,
});

export const textAt = (id: string, zIndex: number, over: Partial<TextItem> = {}): TextItem => ({
  id,
  zIndex,
  type: 'text',
  text: 'note',
  x: 0,
  y: 0,
  ...defaultTextDefaults,
  ...over,
});

export const emptyLists = (): ItemLists => emptyItemLists();
