import { describe, expect, it } from 'vitest';
import { getPortOf } from '../connectors/ports';
import { getRotationHandlePosition } from '../hit/handles';
import { SURFACE_CURSORS } from '../panels/cursors';
import { box, line } from '../store/testing';
import { surfaceDriver } from './driver';

const shapeBox = (d: ReturnType<typeof surfaceDriver>, id: string) => {
  const s = d.state().shapes.find((x) => x.id === id)!;
  return { x: s.x, y: s.y, width: s.width, height: s.height };
};

describe('drawing tools through the pointer', () => {
  it.each([
    ['line', 9.9, 0],
    ['line', 10, 1],
    ['arrow', 9.9, 0],
    ['arrow', 10, 1],
  ])('a %s dragged %f units long makes %i item(s)', (tool, length, count) => {
    const d = surfaceDriver({ tool }).drag([100, 100], [100 + length, 100]);
    const list = tool === 'line' ? d.state().lineStrokes : d.state().arrowStrokes;
    expect(list).toHaveLength(count);
  });

  it.each([
    [10, 9, 0],
    [9, 10, 0],
    [10, 10, 1],
  ])('a shape box of %i x %i makes %i shape(s), selected when made', (w, h, count) => {
    const d = surfaceDriver({ tool: 'shapes' }).drag([50, 50], [50 + w, 50 + h]);
    expect(d.state().shapes).toHaveLength(count);
    if (count) {
      expect(d.state().selectedShapeId).toBe(d.state().shapes[0].id);
      expect(d.state().shapes[0].type).toBe(d.state().defaults.type);
    }
  });

  it('a click with the pen makes a selected one-point stroke', () => {
    const d = surfaceDriver({ tool: 'pen' }).click(30, 40);
    const [stroke] = d.state().penStrokes;
    expect(stroke.points).toHaveLength(1);
    expect(d.state().selectedPenStrokeId).toBe(stroke.id);
  });

  it.each([
    [20, 0],
    [30, 45],
    [-100, -90],
    [170, 180],
  ])('with Shift a line drawn towards %i degrees ends at %i degrees, same length', (towards, expected) => {
    const a = (towards * Math.PI) / 180;
    const d = surfaceDriver({ tool: 'line' }).drag([200, 200], [200 + 100 * Math.cos(a), 200 + 100 * Math.sin(a)], {
      shift: true,
    });
    const l = d.state().lineStrokes[0];
    const angle = (Math.atan2(l.endY - l.startY, l.endX - l.startX) * 180) / Math.PI;
    expect(((angle - expected + 540) % 360) - 180).toBeCloseTo(0, 6);
    expect(Math.hypot(l.endX - l.startX, l.endY - l.startY)).toBeCloseTo(100, 6);
  });

  it('with Shift a box becomes a square towards the pointer', () => {
    const d = surfaceDriver({ tool: 'shapes' }).drag([100, 100], [40, 130], { shift: true });
    expect(shapeBox(d, d.state().shapes[0].id)).toEqual({ x: 40, y: 100, width: 60, height: 60 });
  });

  it('with Shift a pen stroke keeps to the axis of its first constrained move', () => {
    const d = surfaceDriver({ tool: 'pen' })
      .pointerDown(10, 10)
      .pointerMove(40, 20, { shift: true })
      .pointerMove(60, 90, { shift: true })
      .pointerUp(60, 90, { shift: true });
    expect(new Set(d.state().penStrokes[0].points.map((p) => p.y))).toEqual(new Set([10]));
  });

  it('with the line, arrow or shapes tool a press on an item moves it instead of drawing', () => {
    for (const tool of ['line', 'arrow', 'shapes']) {
      const d = surfaceDriver({ tool });
      const id = d.store.addShape(box(100, 100, 100, 50));
      d.store.selectShape(null);
      d.drag([150, 125], [170, 145]);
      expect(d.state().shapes).toHaveLength(1);
      expect(d.state().lineStrokes.length + d.state().arrowStrokes.length).toBe(0);
      expect(shapeBox(d, id)).toMatchObject({ x: 120, y: 120 });
    }
  });
});

describe('resizing by handle', () => {
  // At zoom 4 the handle zones are small enough not to overlap on a 100 x 50 shape.
  const Z = 4;
  it.each([
    ['se', [200, 150], [50, 50], false, { x: 100, y: 100, width: 150, height: 75 }],
    ['se', [200, 150], [50, 50], true, { x: 100, y: 100, width: 150, height: 100 }],
    ['nw', [100, 100], [-20, -20], false, { x: 80, y: 90, width: 120, height: 60 }],
    ['e', [200, 125], [30, 99], false, { x: 100, y: 100, width: 130, height: 50 }],
    ['s', [150, 150], [99, 10], false, { x: 100, y: 100, width: 100, height: 60 }],
    ['w', [100, 125], [95, 0], false, { x: 190, y: 100, width: 10, height: 50 }],
  ] as const)('%s from %j by %j (Shift %s)', (_handle, at, by, shift, expected) => {
    const d = surfaceDriver({ camera: { effectiveScale: Z, offsetX: 0, offsetY: 0 } });
    const id = d.store.addShape(box(100, 100, 100, 50));
    d.drag([at[0] * Z, at[1] * Z], [(at[0] + by[0]) * Z, (at[1] + by[1]) * Z], { shift });
    const b = shapeBox(d, id);
    for (const [k, v] of Object.entries(expected)) expect(b[k as keyof typeof b]).toBeCloseTo(v, 6);
  });

  it('a drag is one undo step and a press without movement records none', () => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(0, 0));
    d.click(50, 25);
    expect(d.state().canRedo).toBe(false);
    d.drag([50, 25], [90, 65]);
    expect(shapeBox(d, id)).toMatchObject({ x: 40, y: 40 });
    d.store.undo();
    expect(shapeBox(d, id)).toMatchObject({ x: 0, y: 0 });
    d.store.undo();
    expect(d.state().shapes).toHaveLength(0);
  });

  it('on the whiteboard a shape moved with Shift keeps to the dominant axis, and nothing stops at an edge', () => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(0, 0));
    d.drag([50, 25], [-5050, 400], { shift: true });
    expect(shapeBox(d, id)).toMatchObject({ x: -5100, y: 0 });
  });
});

describe('selection', () => {
  it('a marquee catching one item selects it alone; two make a multi-selection', () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0, 40, 40));
    const b = d.store.addShape(box(100, 0, 40, 40));
    d.store.selectMultiple([]);
    d.drag([-10, -10], [50, 50]);
    expect(d.state().selectedShapeId).toBe(a);
    expect(d.state().selectedIds.size).toBe(0);
    d.drag([-40, -40], [150, 50]);
    expect([...d.state().selectedIds].sort()).toEqual([a, b].sort());
  });

  it('Shift-click turns a single selection into the first member of a multi-selection', () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0, 40, 40));
    const b = d.store.addShape(box(100, 0, 40, 40));
    d.click(20, 20).click(120, 20, { shift: true });
    expect([...d.state().selectedIds].sort()).toEqual([a, b].sort());
    expect(d.state().selectedShapeId).toBeNull();
  });

  it('images are hit only with the select tool: the pen draws over one', () => {
    const d = surfaceDriver({ tool: 'pen' });
    d.store.addWhiteboardImage({
      type: 'image',
      x: 0,
      y: 0,
      width: 200,
      height: 200,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:,',
    } as never);
    d.store.selectWhiteboardImage(null);
    d.drag([50, 50], [80, 80]);
    expect(d.state().penStrokes).toHaveLength(1);
    expect(d.state().selectedWhiteboardImageId).toBeNull();
  });
});

describe('connectors under the pointer', () => {
  const twoShapes = () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0, 100, 50));
    const b = d.store.addShape(box(400, 0, 100, 50));
    d.store.selectShape(null);
    return { d, a, b };
  };

  it('dragging from a port to near another port attaches both ends with the connector look', () => {
    const { d, a, b } = twoShapes();
    const target = getPortOf(d.state().shapes[1], 'w', 'whiteboard')!;
    d.drag([120.5, 25], [target.x - 12, target.y + 5]);
    const [arrow] = d.state().arrowStrokes;
    expect(arrow).toMatchObject({
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
      routeType: 'elbow',
      endX: target.x,
      endY: target.y,
    });
    // Only the editor and overlay keep a log line of it.
    expect(d.logged).toEqual([]);
  });

  it('a connector released in empty space stays free and opens the quick-shape popup at its end', () => {
    const { d } = twoShapes();
    d.pointerDown(120.5, 25).pointerMove(200, 200).wait(400).pointerUp(200, 200);
    const [arrow] = d.state().arrowStrokes;
    expect(arrow.targetShapeId).toBeUndefined();
    expect(d.controller.quickShape).toMatchObject({ x: 200, y: 200, arrowId: arrow.id });
  });

  it('a connector end dragged off its shape detaches; dropped near a port attaches again', () => {
    const { d, a, b } = twoShapes();
    const from = getPortOf(d.state().shapes[0], 'e', 'whiteboard')!;
    const to = getPortOf(d.state().shapes[1], 'w', 'whiteboard')!;
    const id = d.store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      startX: from.x,
      startY: from.y,
      endX: to.x,
      endY: to.y,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
      routeType: 'elbow',
    } as never);
    d.store.selectArrowStroke(id);
    // Exactly on the port the press is inside the shape, which it grabs instead.
    d.drag([to.x - 5, to.y], [250, 300]);
    expect(d.state().arrowStrokes[0]).toMatchObject({ endX: 250, endY: 300, targetShapeId: undefined });
    d.drag([250, 300], [to.x + 20, to.y - 10]);
    expect(d.state().arrowStrokes[0]).toMatchObject({ endX: to.x, endY: to.y, targetShapeId: b, targetPort: 'w' });
  });

  it('a group drag holding both shapes keeps the connector links; the body alone detaches', () => {
    const { d, a, b } = twoShapes();
    const from = getPortOf(d.state().shapes[0], 'e', 'whiteboard')!;
    const to = getPortOf(d.state().shapes[1], 'w', 'whiteboard')!;
    const id = d.store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      startX: from.x,
      startY: from.y,
      endX: to.x,
      endY: to.y,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
    } as never);
    d.store.selectMultiple([a, b, id]);
    d.drag([50, 25], [50, 125]);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourceShapeId: a, targetShapeId: b, startY: 125 });
    d.store.selectMultiple([]);
    d.store.selectArrowStroke(id);
    d.drag([250, 125], [250, 300]);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourceShapeId: undefined, targetShapeId: undefined });
  });

  it('a double click near a free end opens the popup there', () => {
    const d = surfaceDriver();
    d.store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      startX: 0,
      startY: 0,
      endX: 300,
      endY: 300,
    } as never);
    d.store.selectArrowStroke(null);
    d.controller.doubleClick({ x: 320, y: 300 }, { x: 320, y: 300 });
    expect(d.controller.quickShape).toMatchObject({ x: 300, y: 300 });
  });
});

describe('hover cursors', () => {
  it.each([
    ['select', [500, 500], 'default'],
    ['shapes', [500, 500], 'crosshair'],
    ['line', [500, 500], 'crosshair'],
    ['text', [500, 500], 'text'],
    ['select', [50, 25], 'move'],
    ['select', [100, 100], 'nwse-resize'],
    ['shapes', [320, 320], 'pointer'],
    ['pen', [500, 500], SURFACE_CURSORS.pen],
    ['eraser', [320, 320], SURFACE_CURSORS.eraser],
    ['blur', [500, 500], SURFACE_CURSORS.effect],
  ] as const)('with %s at %j the cursor is %s', (tool, at, cursor) => {
    const d = surfaceDriver({ tool });
    d.store.addShape(box(300, 300, 50, 50));
    const id = d.store.addShape(box(100, 100, 100, 50));
    d.store.selectShape(tool === 'select' ? id : null);
    d.store.selectShape(tool === 'select' && at[0] === 100 ? id : null);
    if (tool === 'select' && at[0] === 50) {
      d.store.updateShape(id, { x: 0, y: 0 }, 'skip');
      d.store.selectShape(id);
    }
    d.pointerMove(at[0], at[1]);
    expect(d.controller.cursor).toBe(cursor);
  });

  it("over the selected shape's rotation icon the cursor is a pointer and the tooltip has its place", () => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(100, 100, 100, 50));
    d.store.selectShape(id);
    const icon = getRotationHandlePosition(d.state().shapes[0], 1)!;
    d.pointerMove(icon.x, icon.y);
    expect(d.controller.cursor).toBe('pointer');
    expect(d.controller.rotateIcon).toEqual(icon);
    d.pointerMove(600, 600);
    expect(d.controller.rotateIcon).toBeNull();
  });

  it('a port under the pointer shows the crosshair and is remembered for Alt+Arrow', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 100, 50));
    d.pointerMove(120.5, 25);
    expect(d.controller.cursor).toBe('crosshair');
    d.key('ArrowRight', { alt: true });
    expect(d.state().shapes).toHaveLength(2);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourcePort: 'e', targetPort: 'w', routeType: 'elbow' });
  });
});

describe('the quick-shape popup', () => {
  it('choosing a circle for a 120 x 80 source makes an 80 x 80 circle whose port sits on the end', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 120, 80));
    d.store.selectShape(null);
    d.pointerDown(140.5, 40).pointerMove(400, 40).wait(400).pointerUp(400, 40);
    d.controller.applyQuickShape('circle');
    const circle = d.state().shapes[1];
    expect(circle).toMatchObject({ type: 'circle', width: 80, height: 80 });
    const arrow = d.state().arrowStrokes[0];
    expect(arrow).toMatchObject({ targetShapeId: circle.id, routeType: 'elbow' });
    expect(getPortOf(circle, arrow.targetPort!, 'whiteboard')).toMatchObject({ x: arrow.endX, y: arrow.endY });
  });

  it('the chosen shape and its link are one undo step, and come back together on redo', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 120, 80));
    d.store.selectShape(null);
    d.pointerDown(140.5, 40).pointerMove(400, 40).wait(400).pointerUp(400, 40);
    d.controller.applyQuickShape('rectangle');
    d.store.undo();
    expect(d.state().shapes).toHaveLength(1);
    expect(d.state().arrowStrokes[0].targetShapeId).toBeFalsy();
    d.store.redo();
    expect(d.state().shapes).toHaveLength(2);
    expect(d.state().arrowStrokes[0].targetShapeId).toBe(d.state().shapes[1].id);
  });
});

describe('spotlights', () => {
  it.each([
    [11, 0],
    [12, 1],
  ])('a spotlight drawn %i wide leaves %i spotlight(s)', (w, count) => {
    const d = surfaceDriver({ kind: 'editor', camera: null, tool: 'spotlight' }).drag([10, 10], [10 + w, 40]);
    expect(d.state().spotlights).toHaveLength(count);
  });

  it('drawing and then dragging a spotlight are one undo step each, however many moves they take', () => {
    const d = surfaceDriver({ kind: 'editor', camera: null, tool: 'spotlight' });
    d.store.addShape(box(500, 500));
    d.pointerDown(10, 10);
    for (let i = 1; i <= 150; i++) d.pointerMove(10 + i, 10 + i);
    d.pointerUp();
    d.pointerDown(50, 50);
    for (let i = 1; i <= 150; i++) d.pointerMove(50 + i, 50);
    d.pointerUp();
    expect(d.state().spotlights[0]).toMatchObject({ x: 160, y: 10, width: 150, height: 150 });
    d.store.undo();
    expect(d.state().spotlights[0]).toMatchObject({ x: 10, y: 10 });
    d.store.undo();
    expect(d.state().spotlights).toHaveLength(0);
    expect(d.state().shapes).toHaveLength(1);
  });
});

describe('erasing and effects', () => {
  it('the full eraser deletes the upper of two overlapping strokes, then the lower as it passes over it', () => {
    const d = surfaceDriver({ tool: 'eraser' });
    d.store.addLineStroke({ ...line(), startX: 0, startY: 100, endX: 200, endY: 100 });
    d.store.addLineStroke({ ...line(), startX: 0, startY: 100, endX: 200, endY: 110 });
    d.pointerDown(10, 100);
    expect(d.state().lineStrokes).toHaveLength(1);
    d.pointerMove(100, 100).pointerUp();
    expect(d.state().lineStrokes).toHaveLength(0);
  });

  it('with the blur tool a press outside every image draws nothing; inside one it starts a stroke', () => {
    const d = surfaceDriver({ tool: 'blur' });
    d.store.addWhiteboardImage({
      type: 'image',
      x: 0,
      y: 0,
      width: 100,
      height: 100,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:,',
    } as never);
    d.drag([300, 300], [320, 320]);
    expect(d.state().effectRegions).toHaveLength(0);
    d.drag([50, 50], [60, 60]);
    expect(d.state().effectRegions[0]).toMatchObject({ effectType: 'blur' });
  });

  it('moving an image carries the effect regions over it along', () => {
    const d = surfaceDriver({ tool: 'blur' });
    const img = d.store.addWhiteboardImage({
      type: 'image',
      x: 0,
      y: 0,
      width: 100,
      height: 100,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:,',
    } as never);
    d.drag([20, 20], [40, 20]);
    d.setTool('select');
    d.store.selectMultiple([]);
    d.store.selectWhiteboardImage(img);
    d.drag([50, 60], [100, 70]);
    expect(d.state().whiteboardImages[0]).toMatchObject({ x: 50, y: 10 });
    expect(d.state().effectRegions[0].points[0]).toMatchObject({ x: 70, y: 30 });
  });

  it('Escape puts the pen down', () => {
    const d = surfaceDriver({ tool: 'pen' });
    d.key('Escape');
    expect(d.tools.selectedTool).toBe('select');
  });
});

describe('text tool', () => {
  it('a press adds a text item to edit; the next press keeps what was typed, or deletes it when blank', () => {
    const d = surfaceDriver({ tool: 'text' });
    d.click(100, 100);
    const id = d.state().textItems[0].id;
    expect(d.controller.text.editing).toMatchObject({ kind: 'text', id, justCreated: true });
    expect(d.tools.isTextPanelOpen).toBe(true);
    d.controller.text.type('Hello');
    d.click(400, 400);
    expect(d.state().textItems).toMatchObject([{ id, text: 'Hello' }]);
    expect(d.controller.text.editing).toBeNull();
    d.click(300, 300).click(500, 500);
    expect(d.state().textItems).toHaveLength(1);
  });

  it('a press on a shape with the text tool opens its text editor, and the commit writes its text', () => {
    const d = surfaceDriver({ tool: 'text' });
    const id = d.store.addShape(box(0, 0, 100, 100));
    d.store.selectShape(null);
    d.click(50, 50);
    expect(d.state().isEditingShapeText).toBe(true);
    d.controller.text.type('Note');
    d.controller.text.commit(true);
    expect(d.state().shapes.find((s) => s.id === id)!.text).toBe('Note');
    expect(d.state().isEditingShapeText).toBe(false);
  });
});

describe('callouts on the whiteboard', () => {
  it('the callout tool places a selected callout, returns to select and opens its label editor', () => {
    const d = surfaceDriver({ tool: 'callout' });
    d.click(200, 200);
    const [c] = d.state().shapes;
    expect(c.type).toBe('callout');
    expect(d.state().selectedShapeId).toBe(c.id);
    expect(d.tools.selectedTool).toBe('select');
    expect(d.controller.calloutLabel).toBe(c.id);
  });

  it('pressing the selected callout and releasing without a drag edits its label; a drag only moves it', () => {
    // At zoom 4 the small callout's handles leave its middle free.
    const Z = 4;
    const d = surfaceDriver({ tool: 'callout', camera: { effectiveScale: Z, offsetX: 0, offsetY: 0 } });
    d.click(200 * Z, 200 * Z);
    d.controller.calloutLabel = null;
    const c = d.state().shapes[0];
    const mid = [(c.x + c.width / 2) * Z, (c.y + c.height / 2) * Z] as const;
    d.drag([mid[0], mid[1]], [mid[0] + 30 * Z, mid[1]]);
    expect(d.controller.calloutLabel).toBeNull();
    expect(d.state().shapes[0].x).toBeCloseTo(c.x + 30, 6);
    d.click(mid[0] + 30 * Z, mid[1]);
    expect(d.controller.calloutLabel).toBe(c.id);
  });
});

describe('more pointer cases', () => {
  it('a quick click on a port with nothing in front adds a copy of the shape beside it, connected', () => {
    const d = surfaceDriver();
    d.store.addShape({ ...box(0, 0, 120, 80), type: 'circle' });
    d.store.selectShape(null);
    d.click(140.5, 40);
    const [, copy] = d.state().shapes;
    expect(copy.type).toBe('circle');
    expect(copy.x).toBeGreaterThan(120);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourcePort: 'e', targetShapeId: copy.id, targetPort: 'w' });
  });

  it.each([
    ['se', [40, 10], false, { x: 0, y: 0, width: 240, height: 110 }],
    ['se', [40, 10], true, { x: 0, y: 0, width: 240, height: 120 }],
    ['e', [40, 0], true, { x: 0, y: -10, width: 240, height: 120 }],
    ['nw', [300, 300], false, { x: 180, y: 80, width: 20, height: 20 }],
  ] as const)('an image dragged by its %s handle by %j (Shift %s)', (_h, by, shift, expected) => {
    const Z = 4;
    const d = surfaceDriver({ camera: { effectiveScale: Z, offsetX: 0, offsetY: 0 } });
    const id = d.store.addWhiteboardImage({
      type: 'image',
      x: 0,
      y: 0,
      width: 200,
      height: 100,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:,',
    } as never);
    d.store.selectWhiteboardImage(id);
    const at = { se: [200, 100], e: [200, 50], nw: [0, 0] }[_h];
    d.drag([at[0] * Z, at[1] * Z], [(at[0] + by[0]) * Z, (at[1] + by[1]) * Z], { shift });
    const img = d.state().whiteboardImages[0];
    for (const [k, v] of Object.entries(expected)) expect(img[k as 'x']).toBeCloseTo(v, 6);
  });

  it('a marquee of 5 x 5 or less selects nothing', () => {
    // At zoom 4 the marquee can start beside the shape without landing on a port.
    const d = surfaceDriver({ camera: { effectiveScale: 4, offsetX: 0, offsetY: 0 } });
    d.store.addShape(box(100, 100, 4, 4));
    d.store.selectShape(null);
    d.drag([97 * 4, 97 * 4], [101 * 4, 101 * 4]);
    expect(d.state().selectedShapeId).toBeNull();
    expect(d.state().selectedIds.size).toBe(0);
    d.drag([97 * 4, 97 * 4], [103 * 4, 101 * 4]);
    expect(d.state().selectedShapeId).not.toBeNull();
  });
});
