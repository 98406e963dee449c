import { describe, expect, it } from 'vitest';
import { defaultShapeStyle } from '../model';
import { arrowAt, shapeAt } from '../model/testing';
import { computeElbowRoute } from '../geometry/elbow';
import { planConnectorRelease } from './gestures';
import { findNearestPort, findSmartTarget, getPortAt, isNearShapeEdge } from './portHit';
import { getPortOf, getShapePorts } from './ports';
import { buildPortHoverGhost } from './ghost';
import { buildQuickShape, entrySide, quickShapeSize } from './quickShape';
import { reattachConnector } from './reattach';

const ends = (
  startX: number,
  startY: number,
  endX: number,
  endY: number,
  sourcePort?: 'n' | 's' | 'e' | 'w',
  targetPort?: 'n' | 's' | 'e' | 'w',
) => ({
  startX,
  startY,
  endX,
  endY,
  sourcePort,
  targetPort,
});

describe('computeElbowRoute', () => {
  it.each([
    [
      'side by side, e to w: through the vertical mid-line',
      ends(0, 0, 200, 100, 'e', 'w'),
      [
        [0, 0],
        [30, 0],
        [100, 0],
        [100, 100],
        [170, 100],
        [200, 100],
      ],
    ],
    [
      'target to the left: through the horizontal mid-line',
      ends(200, 0, 0, 100, 'e', 'w'),
      [
        [200, 0],
        [230, 0],
        [230, 50],
        [-30, 50],
        [-30, 100],
        [0, 100],
      ],
    ],
    [
      '3 units apart vertically, e to w: straight',
      ends(0, 0, 200, 3, 'e', 'w'),
      [
        [0, 0],
        [200, 3],
      ],
    ],
    [
      'closer than 20: straight',
      ends(0, 0, 10, 10, 'n', 'e'),
      [
        [0, 0],
        [10, 10],
      ],
    ],
    [
      'both n: rises 30 above the higher end',
      ends(0, 100, 200, 50, 'n', 'n'),
      [
        [0, 100],
        [0, 20],
        [200, 20],
        [200, 50],
      ],
    ],
    [
      'both e',
      ends(0, 0, 100, 100, 'e', 'e'),
      [
        [0, 0],
        [130, 0],
        [130, 100],
        [100, 100],
      ],
    ],
    [
      's to n, below: vertical mid-line',
      ends(0, 0, 100, 200, 's', 'n'),
      [
        [0, 0],
        [0, 30],
        [0, 100],
        [100, 100],
        [100, 170],
        [100, 200],
      ],
    ],
    [
      'e to n without detour',
      ends(0, 0, 200, 200, 'e', 'n'),
      [
        [0, 0],
        [30, 0],
        [200, 0],
        [200, 170],
        [200, 200],
      ],
    ],
    [
      'e to n with the target behind the start',
      ends(0, 0, -200, 200, 'e', 'n'),
      [
        [0, 0],
        [30, 0],
        [30, 170],
        [-200, 170],
        [-200, 200],
      ],
    ],
    [
      'e to n with the end just ahead: detour past it',
      ends(0, 100, 40, 0, 'e', 'n'),
      [
        [0, 100],
        [70, 100],
        [70, -30],
        [40, -30],
        [40, 0],
      ],
    ],
    [
      's to w without detour',
      ends(0, 0, 200, 200, 's', 'w'),
      [
        [0, 0],
        [0, 30],
        [0, 200],
        [170, 200],
        [200, 200],
      ],
    ],
    [
      'n to e with the stub on the wrong side',
      ends(0, 0, 100, -200, 'n', 'e'),
      [
        [0, 0],
        [0, -30],
        [130, -30],
        [130, -200],
        [100, -200],
      ],
    ],
    [
      'no ports: directions from the ends',
      ends(0, 0, 300, 100),
      [
        [0, 0],
        [30, 0],
        [150, 0],
        [150, 100],
        [270, 100],
        [300, 100],
      ],
    ],
  ])('%s', (_name, arrow, expected) => {
    expect(computeElbowRoute(arrow).map((p) => [p.x, p.y])).toEqual(expected);
  });
});

describe('ports', () => {
  it('lists n, s, e, w with the triangle and hexagon side offsets', () => {
    const box = { x: 0, y: 0, width: 100, height: 80, rotation: 0 };
    expect(getShapePorts({ ...box, type: 'rectangle' }).map((p) => [p.direction, p.x, p.y])).toEqual([
      ['n', 50, 0],
      ['s', 50, 80],
      ['e', 100, 40],
      ['w', 0, 40],
    ]);
    expect(getPortOf({ ...box, type: 'triangle' }, 'e')?.x).toBe(75);
    expect(getPortOf({ ...box, type: 'polygon' }, 'e', 'whiteboard')?.x).toBeCloseTo(50 + 50 * Math.cos(Math.PI / 6));
    expect(getPortOf({ ...box, type: 'polygon' }, 'e', 'editor')?.x).toBe(100);
  });

  it.each(['editor', 'whiteboard'] as const)(
    'turns ports about the centre on the %s, renaming their directions',
    (surface) => {
      const shape = { type: 'rectangle', x: 0, y: 0, width: 100, height: 40, rotation: 90 };
      const n = getShapePorts(shape, surface)[0];
      expect(n.direction).toBe('e');
      expect(n.x).toBeCloseTo(70);
      expect(n.y).toBeCloseTo(20);
      expect(getPortOf(shape, 'e', surface)?.y).toBeCloseTo(20);
    },
  );

  it('hits a port by its indicator 20.5/s out, with the surface radius', () => {
    const shape = shapeAt('a', 1, { x: 0, y: 0, width: 100, height: 100 });
    expect(getPortAt(50, -20.5, shape, 1, 'whiteboard')?.direction).toBe('n');
    expect(getPortAt(50, -20.5 + 25, shape, 1, 'whiteboard')).toBe(null);
    expect(getPortAt(50, -20.5 + 25, shape, 1, 'editor')?.direction).toBe('n');
    expect(getPortAt(50, -5.125, shape, 4, 'whiteboard')?.direction).toBe('n');
  });

  it('finds the nearest port of other shapes and the shape in front', () => {
    const a = shapeAt('a', 1, { x: 0, y: 0, width: 100, height: 100 });
    const near = shapeAt('near', 2, { x: 300, y: 0, width: 100, height: 100 });
    const offAxis = shapeAt('off', 3, { x: 250, y: 300, width: 100, height: 100 });
    const behind = shapeAt('behind', 4, { x: -300, y: 0, width: 100, height: 100 });
    const shapes = [a, near, offAxis, behind];
    expect(findNearestPort(295, 52, shapes, 'a', 30, 'whiteboard')?.shape.id).toBe('near');
    expect(findNearestPort(98, 50, shapes, 'a', 30, 'whiteboard')).toBe(null);
    const target = findSmartTarget(a, 'e', shapes, 'whiteboard');
    expect(target?.shape.id).toBe('near');
    expect(target?.port.direction).toBe('w');
    expect(findSmartTarget(a, 'n', shapes, 'whiteboard')).toBe(null);
  });

  it('knows when the pointer is near a shape side', () => {
    const shape = shapeAt('a', 1, { x: 0, y: 0, width: 100, height: 100 });
    expect(isNearShapeEdge(5, 50, shape, 20)).toBe(true);
    expect(isNearShapeEdge(50, 50, shape, 20)).toBe(false);
    expect(isNearShapeEdge(-1, 50, shape, 20)).toBe(false);
  });
});

describe('reattachConnector', () => {
  const source = shapeAt('src', 1, { x: 0, y: 0, width: 100, height: 100 });
  const target = shapeAt('dst', 2, { x: 300, y: 0, width: 100, height: 100 });

  it('moves attached ends onto their ports and reports nothing when in place', () => {
    const arrow = arrowAt('c', 3, {
      startX: 0,
      startY: 0,
      endX: 0,
      endY: 0,
      sourceShapeId: 'src',
      sourcePort: 'e',
      targetShapeId: 'dst',
      targetPort: 'w',
    });
    expect(reattachConnector(arrow, [source, target])).toEqual({ startX: 100, startY: 50, endX: 300, endY: 50 });
    expect(reattachConnector({ ...arrow, startX: 100, startY: 50, endX: 300, endY: 50 }, [source, target])).toBe(null);
  });

  it('frees an end whose shape is gone, leaving the connector where it was', () => {
    const arrow = arrowAt('c', 3, {
      startX: 100,
      startY: 50,
      endX: 300,
      endY: 50,
      sourceShapeId: 'src',
      sourcePort: 'e',
      targetShapeId: 'dst',
      targetPort: 'w',
    });
    expect(reattachConnector(arrow, [source])).toEqual({ targetShapeId: undefined, targetPort: undefined });
  });

  it('picks the ports facing the other end in nearest mode', () => {
    const below = { ...target, x: 0, y: 300 };
    const arrow = arrowAt('c', 3, {
      startX: 100,
      startY: 50,
      endX: 0,
      endY: 350,
      sourceShapeId: 'src',
      sourcePort: 'e',
      targetShapeId: 'dst',
      targetPort: 'w',
    });
    expect(reattachConnector(arrow, [source, below], true)).toEqual({
      startX: 50,
      startY: 100,
      sourcePort: 's',
      endX: 50,
      endY: 300,
      targetPort: 'n',
    });
  });
});

describe('quick shapes and the ghost', () => {
  it('enters a new shape from the side facing the connector', () => {
    expect(entrySide({ x: 0, y: 0 }, { x: 100, y: 10 })).toBe('w');
    expect(entrySide({ x: 0, y: 0 }, { x: -100, y: 10 })).toBe('e');
    expect(entrySide({ x: 0, y: 0 }, { x: 10, y: 100 })).toBe('n');
    expect(entrySide({ x: 0, y: 0 }, { x: 10, y: -100 })).toBe('s');
  });

  it('squares circles from a 200 x 100 source and falls back to 200 x 200', () => {
    expect(quickShapeSize({ width: 200, height: 100 }, 'circle')).toEqual({ width: 100, height: 100 });
    expect(quickShapeSize({ width: 200, height: 100 }, 'rectangle')).toEqual({ width: 200, height: 100 });
    expect(quickShapeSize(null, 'triangle')).toEqual({ width: 200, height: 200 });
  });

  it('places the new shape with its entry port on the point', () => {
    const { shape, side } = buildQuickShape(
      defaultShapeStyle,
      'circle',
      { width: 200, height: 100 },
      { x: 0, y: 0 },
      { x: 300, y: 40 },
      'editor',
    );
    expect(side).toBe('w');
    expect(shape).toMatchObject({ type: 'circle', x: 300, y: -10, width: 100, height: 100, rotation: 0 });
  });

  it('sizes and places the hover ghost', () => {
    const ghost = buildPortHoverGhost(shapeAt('a', 1, { type: 'circle', x: 0, y: 0, width: 200, height: 100 }), 'e');
    expect(ghost).toMatchObject({ id: 'port-hover-ghost', x: 260, y: 0, width: 100, height: 100, zIndex: 0 });
    expect(ghost.border).toMatchObject({ width: 2, type: 'dashed' });
  });
});

describe('planConnectorRelease', () => {
  const source = shapeAt('src', 1, { x: 0, y: 0, width: 100, height: 100 });
  const press = { time: 1000, x: 120.5, y: 50, shape: source, direction: 'e' as const };
  const base = { press, snap: null, shapes: [source], s: 1, shapeDefaults: defaultShapeStyle };

  it('makes a rectangle 130 units out on an editor quick click with nothing in front', () => {
    const plan = planConnectorRelease({ ...base, release: { time: 1100, x: 125, y: 52 }, surface: 'editor' });
    expect(plan.kind).toBe('connect-new-shape');
    if (plan.kind !== 'connect-new-shape') return;
    expect(plan.connector).toMatchObject({
      startX: 100,
      startY: 50,
      endX: 230,
      endY: 50,
      sourceShapeId: 'src',
      routeType: 'elbow',
      width: 3,
    });
    expect(plan.shape).toMatchObject({ type: 'rectangle', x: 230, y: 0, width: 100, height: 100 });
    expect(plan.side).toBe('w');
  });

  it('hands a whiteboard quick click to the Alt+Arrow action and connects a shape in front', () => {
    expect(planConnectorRelease({ ...base, release: { time: 1100, x: 121, y: 50 }, surface: 'whiteboard' }).kind).toBe(
      'alt-arrow',
    );
    const other = shapeAt('o', 2, { x: 400, y: 0, width: 100, height: 100 });
    const plan = planConnectorRelease({
      ...base,
      shapes: [source, other],
      release: { time: 1100, x: 121, y: 50 },
      surface: 'whiteboard',
    });
    expect(plan).toMatchObject({
      kind: 'connect',
      selectId: 'o',
      connector: { targetShapeId: 'o', targetPort: 'w', endX: 400 },
    });
  });

  it('opens the popup for a free end and creates nothing for a short drag', () => {
    const free = planConnectorRelease({ ...base, release: { time: 2000, x: 300, y: 200 }, surface: 'editor' });
    expect(free).toMatchObject({ kind: 'connector', openPopup: true, connector: { endX: 300, endY: 200 } });
    expect(planConnectorRelease({ ...base, release: { time: 2000, x: 105, y: 50 }, surface: 'editor' }).kind).toBe(
      'none',
    );
  });
});
