// The benchmarks' scenes: fixed-seed mixes of every drawn kind.
import { createShapeFromDefaults, defaultShapeStyle, type ArrowStroke, type ItemLists, type LineStroke, type PenStroke, type ShapeItem, type TextItem } from '../../frontend/src/engine/model';

/** A fixed-seed generator so every run measures the same scene. */
export function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const SHAPE_KINDS = ['rectangle', 'circle', 'triangle', 'polygon', 'diamond', 'rounded-rectangle'];

/** Items of every drawn kind spread over a world of the given size. */
export function mixedScene(count: number, worldWidth: number, worldHeight: number): ItemLists {
  const rnd = random(7);
  const lists: ItemLists = { shapes: [], penStrokes: [], highlighterStrokes: [], lineStrokes: [], arrowStrokes: [], textItems: [], whiteboardImages: [], effectRegions: [] };
  const shapes: ShapeItem[] = [];
  const pens: PenStroke[] = [];
  const lines: LineStroke[] = [];
  const arrows: ArrowStroke[] = [];
  const texts: TextItem[] = [];
  for (let i = 0; i < count; i++) {
    const x = rnd() * worldWidth;
    const y = rnd() * worldHeight;
    const id = `drawable_${i + 1}_1700000000000`;
    const zIndex = i + 1;
    switch (i % 5) {
      case 0:
        shapes.push({
          ...createShapeFromDefaults(defaultShapeStyle, x, y, 40 + rnd() * 120, 30 + rnd() * 90),
          type: SHAPE_KINDS[i % SHAPE_KINDS.length],
          rotation: i % 3 === 0 ? rnd() * 90 : 0,
          text: i % 4 === 0 ? 'Label text' : undefined,
          id,
          zIndex,
        });
        break;
      case 1: {
        const points = Array.from({ length: 24 }, (_, k) => ({ x: x + k * 4, y: y + Math.sin(k / 3) * 15, pressure: 0.5, timestamp: k }));
        pens.push({ id, zIndex, type: 'pen', points, color: '#359E92', width: 4, opacity: 100, smoothing: 50, rotation: 0 });
        break;
      }
      case 2:
        lines.push({ id, zIndex, type: 'line', startX: x, startY: y, endX: x + 80 + rnd() * 60, endY: y + rnd() * 60, style: i % 2 ? 'dashed' : 'solid', width: 4, color: '#359E92', opacity: 100 });
        break;
      case 3:
        arrows.push({
          id,
          zIndex,
          type: 'arrow',
          startX: x,
          startY: y,
          endX: x + 60 + rnd() * 100,
          endY: y + rnd() * 80,
          style: 'solid',
          headType: 'standard',
          width: 4,
          color: '#1F1F20',
          opacity: i % 4 === 3 ? 50 : 100,
          routeType: i % 2 ? 'elbow' : undefined,
          sourcePort: i % 2 ? 'e' : undefined,
          targetPort: i % 2 ? 'w' : undefined,
        });
        break;
      default:
        texts.push({ id, zIndex, type: 'text', text: i % 2 ? 'Note' : 'Two\nlines', x, y, fontFamily: 'sans-serif', fontSize: 18, color: '#000000', opacity: 100, rotation: 0 });
    }
  }
  return { ...lists, shapes, penStrokes: pens, lineStrokes: lines, arrowStrokes: arrows, textItems: texts };
}
