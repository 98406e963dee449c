import { describe, expect, it } from 'vitest';
import { getPortOf } from '../connectors/ports';
import { rotatePoint } from '../geometry/vec';
import { getRotationHandlePosition } from '../hit/handles';
import { getDrawableBounds } from '../kinds';
import { SURFACE_CURSORS } from '../panels/cursors';
import { arrow, box, line, pen } from '../store/testing';
import { surfaceDriver } from './driver';

/** The editor surface without a camera: one canvas unit per pixel, moves kept on the 800 x 600 canvas. */
const bounded = (tool = 'select') => surfaceDriver({ kind: 'editor', camera: null, tool });

const text = (x: number, y: number) =>
  ({
    type: 'text',
    x,
    y,
    text: 'hi',
    fontSize: 16,
    fontFamily: 'Inter',
    color: '#000000',
    opacity: 100,
    rotation: 0,
  }) as never;

describe('moves and ends on a canvas without a camera', () => {
  it.each([
    ['far right and down', [2000, 2000], { x: 750, y: 580 }],
    ['far left and up', [-2000, -2000], { x: 0, y: 0 }],
    ['inside', [30, 40], { x: 130, y: 140 }],
  ] as const)('a text item moved %s keeps its corner within the room left for it', (_, by, expected) => {
    const d = bounded();
    d.store.addTextItem(text(100, 100));
    d.store.selectTextItem(null);
    const b = getDrawableBounds(d.state().textItems[0])!;
    const at = [b.x + b.width / 2, b.y + b.height / 2] as const;
    d.drag([at[0], at[1]], [at[0] + by[0], at[1] + by[1]]);
    expect(d.state().textItems[0]).toMatchObject(expected);
  });

  it('a highlighter stroke pushed against the edge stops there as a whole, keeping its shape', () => {
    const d = bounded();
    const points = [
      { x: 40, y: 100, pressure: 0.5, timestamp: 0 },
      { x: 90, y: 150, pressure: 0.5, timestamp: 0 },
    ];
    const id = d.store.addHighlighterStroke({
      type: 'highlighter',
      points,
      color: '#FFFF00',
      width: 10,
      opacity: 50,
      tipStyle: 'round',
    } as never);
    d.store.selectHighlighterStroke(id);
    d.drag([65, 125], [-200, 125]);
    const [a, b] = d.state().highlighterStrokes[0].points;
    expect(a.x).toBeGreaterThanOrEqual(0);
    expect(a.x).toBeLessThan(40);
    expect([b.x - a.x, b.y - a.y]).toEqual([50, 50]);
  });

  it("a line's end dragged off the canvas stops at its edge", () => {
    const d = bounded();
    const id = d.store.addLineStroke({ ...line(), startX: 100, startY: 100, endX: 300, endY: 100 });
    d.store.selectLineStroke(id);
    d.drag([300, 100], [900, -50]);
    expect(d.state().lineStrokes[0]).toMatchObject({ startX: 100, startY: 100, endX: 800, endY: 0 });
  });

  it('a shape resized past the edge is cut to the canvas; with a camera it is not', () => {
    const d = bounded();
    const id = d.store.addShape(box(700, 500, 80, 80));
    d.drag([780, 580], [880, 680]);
    expect(d.state().shapes.find((s) => s.id === id)).toMatchObject({ x: 700, y: 500, width: 100, height: 100 });

    const w = surfaceDriver();
    w.store.addShape(box(700, 500, 80, 80));
    w.drag([780, 580], [880, 680]);
    expect(w.state().shapes[0]).toMatchObject({ width: 180, height: 180 });
  });
});

describe('effect strokes with Shift', () => {
  it('keep to the axis of the first constrained move, and choose again after Shift is let go', () => {
    const d = bounded('blur');
    d.pointerDown(10, 10)
      .pointerMove(40, 20, { shift: true })
      .pointerMove(60, 90, { shift: true })
      .pointerMove(70, 95)
      .pointerMove(80, 200, { shift: true })
      .pointerUp(80, 200, { shift: true });
    const points = d.state().effectRegions[0].points.map((p) => [p.x, p.y]);
    expect(points).toEqual([
      [10, 10],
      [40, 10],
      [60, 10],
      [70, 95],
      [10, 200],
      [10, 200],
    ]);
  });
});

describe('the quick-shape popup at a free start', () => {
  it('attaches the chosen shape as the source and leaves the end where it was attached', () => {
    const d = surfaceDriver();
    const target = d.store.addShape(box(400, 0, 100, 50));
    const port = getPortOf(d.state().shapes[0], 'w')!;
    const id = d.store.addArrowStroke(
      arrow({ startX: 100, startY: 300, endX: port.x, endY: port.y, targetShapeId: target, targetPort: 'w' }),
    );
    d.store.selectArrowStroke(null);
    d.controller.doubleClick({ x: 110, y: 300 }, { x: 110, y: 300 });
    expect(d.controller.quickShape).toMatchObject({ x: 100, y: 300, arrowId: id });
    d.controller.applyQuickShape('rectangle');
    const made = d.state().shapes[1];
    const a = d.state().arrowStrokes[0];
    expect(a).toMatchObject({
      startX: 100,
      startY: 300,
      sourceShapeId: made.id,
      sourcePort: 'e',
      endX: port.x,
      endY: port.y,
      targetShapeId: target,
      targetPort: 'w',
      routeType: 'elbow',
    });
    expect(made).toMatchObject({ width: 100, height: 50 });
    expect(getPortOf(made, 'e')).toMatchObject({ x: 100, y: 300 });
  });

  it("a double click picks a later arrow's free end before an earlier arrow's free start", () => {
    const d = surfaceDriver();
    d.store.addArrowStroke(arrow({ startX: 300, startY: 300, endX: 0, endY: 0 }));
    const later = d.store.addArrowStroke(arrow({ startX: 600, startY: 600, endX: 320, endY: 300 }));
    d.store.selectArrowStroke(null);
    d.controller.doubleClick({ x: 310, y: 300 }, { x: 310, y: 300 });
    expect(d.controller.quickShape).toMatchObject({ x: 320, y: 300, arrowId: later });
  });
});

describe('connectors of a turned shape', () => {
  it.each([
    // The whiteboard hands the end to the port now facing the other end; the editor keeps the port.
    ['whiteboard', 's'],
    ['editor', 'e'],
  ] as const)('on the %s the start of a connector goes to the port facing %s', (kind, port) => {
    const d = surfaceDriver({ kind });
    const a = d.store.addShape(box(0, 0, 100, 50));
    const b = d.store.addShape(box(300, 300, 100, 50));
    const from = getPortOf(d.state().shapes[0], 'e', kind)!;
    const to = getPortOf(d.state().shapes[1], 'w', kind)!;
    d.store.addArrowStroke(
      arrow({
        startX: from.x,
        startY: from.y,
        endX: to.x,
        endY: to.y,
        sourceShapeId: a,
        sourcePort: 'e',
        targetShapeId: b,
        targetPort: 'w',
      }),
    );
    d.store.selectShape(a);
    const icon = getRotationHandlePosition(d.state().shapes[0], 1)!;
    const turned = rotatePoint(icon, { x: 50, y: 25 }, 60);
    d.drag([icon.x, icon.y], [turned.x, turned.y]);
    const shape = d.state().shapes[0];
    expect(shape.rotation).toBeCloseTo(60, 6);
    const expected = getPortOf(shape, port, kind)!;
    const c = d.state().arrowStrokes[0];
    expect(c).toMatchObject({ sourceShapeId: a, sourcePort: port });
    expect(c.startX).toBeCloseTo(expected.x, 6);
    expect(c.startY).toBeCloseTo(expected.y, 6);
  });
});

describe('a quick click on a port in the editor', () => {
  it('adds a rectangle of the source size whose near port lies 130 out, connected, selected and logged', () => {
    const d = surfaceDriver({ kind: 'editor' });
    const a = d.store.addShape(box(0, 0, 100, 50));
    d.store.selectShape(null);
    d.click(120.5, 25);
    const [, made] = d.state().shapes;
    expect(made).toMatchObject({ type: 'rectangle', width: 100, height: 50 });
    expect(getPortOf(made, 'w', 'editor')).toMatchObject({ x: 230, y: 25 });
    const [c] = d.state().arrowStrokes;
    expect(c).toMatchObject({
      startX: 100,
      startY: 25,
      endX: 230,
      endY: 25,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: made.id,
      targetPort: 'w',
      routeType: 'elbow',
    });
    expect(d.state().selectedShapeId).toBe(made.id);
    expect(d.logged).toEqual([`Connector arrow created (ID: ${c.id}) from ${a}`]);
  });
});

describe('the quick-shape popup of a connector released in empty space', () => {
  it('is anchored in window pixels, below the canvas corner as much as the canvas is', () => {
    const d = surfaceDriver({ clientOrigin: { x: 0, y: 60 }, camera: { effectiveScale: 2, offsetX: 10, offsetY: 0 } });
    d.store.addShape(box(0, 0, 100, 50));
    d.store.selectShape(null);
    d.pointerDown(230, 50).pointerMove(410, 300).wait(400).pointerUp(410, 300);
    expect(d.controller.quickShape).toMatchObject({ x: 200, y: 150, displayX: 410, displayY: 360 });
  });
});

describe('connector log line', () => {
  it.each([
    ['editor', 1],
    ['whiteboard', 0],
  ] as const)('the %s surface writes %i line(s) for a connector drawn between two shapes', (kind, lines) => {
    const d = surfaceDriver({ kind });
    const a = d.store.addShape(box(0, 0, 100, 50));
    d.store.addShape(box(400, 0, 100, 50));
    d.store.selectShape(null);
    d.pointerDown(120.5, 25).pointerMove(390, 25).wait(400).pointerUp(390, 25);
    const [created] = d.state().arrowStrokes;
    expect(created).toBeDefined();
    expect(d.logged).toEqual(lines ? [`Connector arrow created (ID: ${created.id}) from ${a}`] : []);
  });
});

describe('hover and cursors', () => {
  it("on the selected arrow's free end beside a port, the end is grabbed, not the port", () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 100, 50));
    const id = d.store.addArrowStroke(arrow({ startX: 300, startY: 25, endX: 118, endY: 25 }));
    d.store.selectArrowStroke(id);
    d.pointerMove(118, 25);
    expect(d.controller.hoveredPort).toBeNull();
    expect(d.controller.cursor).toBe('grab');
    d.pointerMove(122, 40);
    expect(d.controller.cursor).toBe('crosshair');
    expect(d.controller.hoveredPort).toMatchObject({ direction: 'e', onPort: true });
  });

  it.each(['line', 'arrow'])('with the %s tool an unselected item shows the crosshair', (tool) => {
    const d = surfaceDriver({ tool });
    d.store.addShape(box(300, 300, 50, 50));
    d.store.selectShape(null);
    d.pointerMove(320, 320);
    expect(d.controller.cursor).toBe('crosshair');
  });

  it("with the pen the selected stroke's rotation icon still gets the tooltip under the pen cursor", () => {
    const d = surfaceDriver({ tool: 'pen' });
    const id = d.store.addPenStroke({
      ...pen(),
      points: [
        { x: 200, y: 200, pressure: 0.5, timestamp: 0 },
        { x: 300, y: 260, pressure: 0.5, timestamp: 0 },
      ],
    });
    d.store.selectPenStroke(id);
    const icon = getRotationHandlePosition(d.state().penStrokes[0], 1)!;
    d.pointerMove(icon.x, icon.y);
    expect(d.controller.cursor).toBe(SURFACE_CURSORS.pen);
    expect(d.controller.rotateIcon).toEqual(icon);
  });

  it('a connector started from a port shows the crosshair however the press came', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 100, 50));
    d.store.selectShape(null);
    expect(d.controller.cursor).toBe('default');
    d.pointerDown(120.5, 25);
    expect(d.controller.gesture.kind).toBe('connector');
    expect(d.controller.cursor).toBe('crosshair');
  });
});

describe('leaving the canvas and items going away', () => {
  it('a drag ends where the pointer left, as one undo step, and the hover hints go', () => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(0, 0));
    d.pointerDown(50, 25).pointerMove(150, 125);
    d.controller.pointerLeave();
    expect(d.controller.gesture.kind).toBe('idle');
    expect(d.state().shapes.find((s) => s.id === id)).toMatchObject({ x: 100, y: 100 });
    expect(d.state().isDragging).toBe(false);
    d.store.undo();
    expect(d.state().shapes[0]).toMatchObject({ x: 0, y: 0 });

    const icon = getRotationHandlePosition(d.state().shapes[0], 1)!;
    d.store.selectShape(id);
    d.pointerMove(icon.x, icon.y);
    expect(d.controller.rotateIcon).not.toBeNull();
    d.controller.pointerLeave();
    expect(d.controller.rotateIcon).toBeNull();
  });

  it('a shape undone away during its drag stays away, and its redo step is kept', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0));
    d.pointerDown(50, 25).pointerMove(80, 40);
    d.store.undo();
    d.pointerMove(120, 60);
    expect(d.controller.dragOverride()).toBeNull();
    d.pointerUp(120, 60);
    expect(d.state().shapes).toHaveLength(0);
    expect(d.state().canRedo).toBe(true);
  });

  it('a connector whose source shape is undone away mid-drag creates nothing', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 100, 50));
    d.store.selectShape(null);
    d.pointerDown(120.5, 25).pointerMove(300, 200);
    d.store.undo();
    d.wait(400).pointerUp(300, 200);
    expect(d.state().arrowStrokes).toHaveLength(0);
    expect(d.controller.quickShape).toBeNull();
  });
});

describe('text editors', () => {
  it('a shape text editor closes unwritten when the store stops editing shape text elsewhere', () => {
    const d = surfaceDriver();
    const id = d.store.addShape({ ...box(0, 0, 200, 200), text: 'Old' });
    d.store.selectShape(null);
    d.doubleClick(100, 100);
    expect(d.controller.text.editing).toMatchObject({ kind: 'shape', id });
    d.controller.text.type('New');
    d.store.setIsEditingShapeText(false);
    expect(d.controller.text.editing).toBeNull();
    expect(d.state().shapes[0].text).toBe('Old');
  });
});

describe('spotlights', () => {
  it('a spotlight 12 wide becomes the active one with its popup open', () => {
    const d = surfaceDriver({ kind: 'editor', camera: null, tool: 'spotlight' }).drag([10, 10], [22, 40]);
    const [spot] = d.state().spotlights;
    expect(d.tools.activeSpotlightId).toBe(spot.id);
    expect(d.tools.isSpotlightPopupOpen).toBe(true);
  });

  it('the right button neither draws a spotlight nor grabs one', () => {
    const d = surfaceDriver({ kind: 'editor', camera: null, tool: 'spotlight' }).drag([10, 10], [60, 60]);
    const before = d.state().spotlights;
    d.controller.pointerDown({ x: 200, y: 200 }, {}, 1, 2);
    d.controller.pointerMove({ x: 260, y: 260 });
    d.controller.pointerUp({ x: 260, y: 260 });
    d.controller.pointerDown({ x: 30, y: 30 }, {}, 1, 2);
    d.controller.pointerMove({ x: 90, y: 90 });
    d.controller.pointerUp({ x: 90, y: 90 });
    expect(d.state().spotlights).toEqual(before);
  });
});

describe('tool rows a host adds', () => {
  // A stamp tool: a press that meets nothing places a box there; the row replaces no other tool.
  const stamp = (kind: 'editor' | 'whiteboard') =>
    surfaceDriver({
      kind,
      tool: 'stamp',
      toolRows: { stamp: { empty: (h, { p }) => void h.store.addShape(box(p.x, p.y, 10, 10)) } },
    });

  it.each(['editor', 'whiteboard'] as const)('on the %s a press on nothing runs the row', (kind) => {
    const d = stamp(kind).click(300, 300);
    expect(d.state().shapes).toHaveLength(1);
    expect(d.controller.gesture.kind).toBe('idle');
  });

  it('a press on an item still selects and drags it rather than running the row', () => {
    const d = stamp('whiteboard');
    d.store.addShape(box(100, 100));
    d.store.selectShape(null);
    d.drag([150, 125], [170, 145]);
    expect(d.state().shapes).toHaveLength(1);
    expect(d.state().shapes[0]).toMatchObject({ x: 120, y: 120 });
  });
});
