// The whiteboard surface under the pointer, through the headless driver: world units under a
// camera, images and effect regions, ends, marquee, connectors and callouts.
import { describe, expect, it } from 'vitest';
import { portIndicator } from '../engine/connectors/portHit';
import { getPortOf } from '../engine/connectors/ports';
import { getImageHandleAt, getRotationHandlePosition } from '../engine/hit/handles';
import { surfaceDriver } from '../engine/surface/driver';
import { connectorDefaults } from '../engine/model';
import { arrow, box, line } from '../engine/store/testing';

const cam = (z: number, offsetX = 0, offsetY = 0) => ({ effectiveScale: z, offsetX, offsetY });

/** A driver at zoom z with the world origin at the canvas corner; `at` maps world to screen. */
function board(z = 1, tool = 'select') {
  const d = surfaceDriver({ tool, camera: cam(z) });
  const at = (x: number, y: number): [number, number] => [x * z, y * z];
  return { d, at };
}

const picture = (x = 0, y = 0, width = 200, height = 100) =>
  ({ type: 'image', x, y, width, height, rotation: 0, opacity: 100, dataUrl: 'data:,' }) as never;

const region = (x: number, y: number) =>
  ({
    type: 'effect',
    effectType: 'blur',
    points: [
      { x, y, pressure: 0.5, timestamp: 0 },
      { x: x + 10, y, pressure: 0.5, timestamp: 0 },
    ],
    strokeWidth: 20,
    opacity: 100,
    blurRadius: 10,
    pixelSize: 10,
    redactColor: '#000000',
  }) as never;

describe('screen sizes at any zoom', () => {
  // A 4-wide line is hit within 10 screen pixels plus half its width.
  it.each([
    [4, 4.4, true],
    [4, 4.6, false],
    [0.5, 21.9, true],
    [0.5, 22.1, false],
  ])('at zoom %f a click %f world units off a line hits it: %s', (z, off, hit) => {
    const { d, at } = board(z);
    const id = d.store.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 200, endY: 0 });
    d.store.selectLineStroke(null);
    d.click(...at(100, off));
    expect(d.state().selectedLineStrokeId).toBe(hit ? id : null);
  });

  it.each([
    [1, 2],
    [4, 1],
  ])('at zoom %f a 20-pixel partial eraser 8 world units from a line leaves %i piece(s)', (z, pieces) => {
    const { d, at } = board(z, 'eraser');
    d.tools = { ...d.tools, eraserMode: 'partial', eraserSize: 20 };
    d.store.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 200, endY: 0 });
    d.click(...at(100, 8));
    expect(d.state().lineStrokes).toHaveLength(pieces);
  });

  it('nothing is held at an edge: moved, drawn and resized items keep their exact world places', () => {
    const { d, at } = board(0.25);
    const id = d.store.addShape(box(0, 0, 100, 100));
    d.store.selectShape(null);
    d.drag(at(50, 50), at(-80_050, 40_050));
    expect(d.state().shapes.find((s) => s.id === id)).toMatchObject({ x: -80_100, y: 40_000 });
    d.setTool('line').drag(at(90_000, -90_000), at(90_400, -90_000));
    expect(d.state().lineStrokes[0]).toMatchObject({ startX: 90_000, startY: -90_000, endX: 90_400 });
    d.setTool('pen').drag(at(-70_000, -70_000), at(-70_100, -70_000));
    expect(d.state().penStrokes[0].points[0]).toMatchObject({ x: -70_000, y: -70_000 });
  });
});

describe('images and effect regions', () => {
  const Z = 4;
  it.each([
    ['n', [0, -50], { x: -50, y: -50, width: 300, height: 150 }],
    ['s', [0, -100], { x: 80, y: 0, width: 40, height: 20 }],
    ['w', [-100, 0], { x: -100, y: -25, width: 300, height: 150 }],
    ['sw', [-40, 10], { x: -40, y: 0, width: 240, height: 120 }],
    ['ne', [-400, 400], { x: 0, y: 80, width: 40, height: 20 }],
  ] as const)('with Shift the %s handle dragged by %j keeps the ratio: %j', (handle, by, expected) => {
    const { d, at } = board(Z);
    const id = d.store.addWhiteboardImage(picture());
    d.store.selectWhiteboardImage(id);
    const img = d.state().whiteboardImages[0];
    const start = {
      n: [100, 0],
      s: [100, 100],
      w: [0, 50],
      sw: [0, 100],
      ne: [200, 0],
    }[handle] as [number, number];
    expect(getImageHandleAt(start[0], start[1], img, Z)).toBe(handle);
    d.drag(at(...start), at(start[0] + by[0], start[1] + by[1]), { shift: true });
    const after = d.state().whiteboardImages[0];
    for (const [k, v] of Object.entries(expected)) expect(after[k as 'x']).toBeCloseTo(v, 6);
  });

  it('an image turns about its centre, the angle kept in [0, 360)', () => {
    const { d, at } = board(Z);
    const id = d.store.addWhiteboardImage(picture());
    d.store.selectWhiteboardImage(id);
    const icon = getRotationHandlePosition(d.state().whiteboardImages[0], Z)!;
    // A quarter turn anticlockwise about the centre (100, 50).
    const a = Math.atan2(icon.y - 50, icon.x - 100) - Math.PI / 2;
    d.drag(at(icon.x, icon.y), at(100 + 150 * Math.cos(a), 50 + 150 * Math.sin(a)));
    const img = d.state().whiteboardImages[0];
    expect(img.rotation).toBeCloseTo(270, 6);
    expect(img).toMatchObject({ x: 0, y: 0, width: 200, height: 100 });
  });

  it('a multi-selection drag carries the effect regions over a selected image, not the others', () => {
    const { d } = board();
    const img = d.store.addWhiteboardImage(picture());
    const shape = d.store.addShape(box(400, 0, 50, 50));
    d.store.addEffectRegion(region(20, 20));
    d.store.addEffectRegion(region(600, 300));
    d.store.selectMultiple([img, shape]);
    d.drag([100, 50], [130, 90]);
    expect(d.state().whiteboardImages[0]).toMatchObject({ x: 30, y: 40 });
    expect(d.state().effectRegions.map((r) => r.points[0])).toMatchObject([
      { x: 50, y: 60 },
      { x: 600, y: 300 },
    ]);
  });

  it('the partial eraser deletes an image containing its centre and a region hit there; the full eraser neither', () => {
    for (const [mode, left] of [
      ['full', 1],
      ['partial', 0],
    ] as const) {
      const { d } = board(1, 'eraser');
      d.tools = { ...d.tools, eraserMode: mode, eraserSize: 10 };
      d.store.addWhiteboardImage(picture(0, 0, 100, 100));
      d.store.addEffectRegion(region(300, 300));
      d.click(50, 50).click(305, 300);
      expect(d.state().whiteboardImages).toHaveLength(left);
      expect(d.state().effectRegions).toHaveLength(left);
    }
  });

  it('with a drawing tool a press passes through an image: a shape box is drawn over it', () => {
    const { d } = board(1, 'shapes');
    d.store.addWhiteboardImage(picture());
    d.store.selectWhiteboardImage(null);
    d.drag([20, 20], [80, 80]);
    expect(d.state().shapes).toHaveLength(1);
    expect(d.state().whiteboardImages[0]).toMatchObject({ x: 0, y: 0 });
  });
});

describe('line and arrow ends', () => {
  it.each([
    [1, { startX: 0, endX: 240, endY: 40 }],
    [2, { startX: 40, endX: 240, endY: 40 }],
  ])('a press with click count %i on the end of a selected line, dragged by (40, 40)', (detail, expected) => {
    const { d } = board();
    const id = d.store.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 200, endY: 0 });
    d.store.selectLineStroke(id);
    d.pointerDown(200, 0, {}, detail).pointerMove(240, 40).pointerUp(240, 40);
    expect(d.state().lineStrokes[0]).toMatchObject(expected);
  });

  it("a plain arrow's end dropped on a shape's port attaches and becomes an elbow connector", () => {
    const { d } = board();
    const shape = d.store.addShape(box(400, 0, 100, 50));
    const id = d.store.addArrowStroke(arrow({ startX: 0, startY: 25, endX: 200, endY: 25 }));
    d.store.selectShape(null);
    d.store.selectArrowStroke(id);
    const port = getPortOf(d.state().shapes[0], 'w', 'whiteboard')!;
    d.drag([200, 25], [port.x - 10, port.y + 6]);
    expect(d.state().arrowStrokes[0]).toMatchObject({
      targetShapeId: shape,
      targetPort: 'w',
      routeType: 'elbow',
      endX: port.x,
      endY: port.y,
    });
  });
});

describe('marquee', () => {
  it('one text item caught alone is selected with its panel, as a click would', () => {
    const { d } = board();
    const id = d.store.addTextItem({
      type: 'text',
      text: 'Note',
      x: 100,
      y: 100,
      fontFamily: 'Inter',
      fontSize: 20,
      color: '#1F1F20',
      opacity: 100,
      rotation: 0,
    } as never);
    d.store.selectTextItem(null);
    d.drag([50, 50], [300, 300]);
    expect(d.state().selectedTextItemId).toBe(id);
    expect(d.state().selectedIds.size).toBe(0);
    expect(d.tools.isTextPanelOpen).toBe(true);
  });
});

describe('connectors and the quick-shape popup', () => {
  const source = (z: number, offsetX = 0, offsetY = 0) => {
    const d = surfaceDriver({ camera: cam(z, offsetX, offsetY) });
    d.store.addShape(box(0, 0, 120, 80));
    d.store.selectShape(null);
    // The port is pressed where its dot is drawn, a little outside the shape.
    const port = portIndicator(getPortOf(d.state().shapes[0], 'e', 'whiteboard')!, z);
    const screen = (x: number, y: number): [number, number] => [x * z + offsetX, y * z + offsetY];
    return { d, port, screen };
  };

  it('a long connector released in empty space stays an elbow arrow; the popup sits at its end on screen', () => {
    const { d, port, screen } = source(2, 400, 300);
    // Connectors keep their own look, whatever the arrow tool is set to.
    d.store.updateArrowDefaults({ color: '#FF0000', width: 9, headType: 'triangle' });
    d.pointerDown(...screen(port.x, port.y))
      .pointerMove(...screen(400, 40))
      .wait(400)
      .pointerUp(...screen(400, 40));
    const [a] = d.state().arrowStrokes;
    expect(a).toMatchObject({ routeType: 'elbow', endX: 400, endY: 40, ...connectorDefaults });
    expect(a.targetShapeId).toBeUndefined();
    expect(d.controller.quickShape).toEqual({ x: 400, y: 40, displayX: 1200, displayY: 380, arrowId: a.id });
  });

  it.each(['eraser', 'blur', 'callout', 'select'])('a press with the %s tool closes the popup', (tool) => {
    const { d, port } = source(1);
    d.pointerDown(port.x, port.y).pointerMove(400, 300).wait(400).pointerUp(400, 300);
    expect(d.controller.quickShape).not.toBeNull();
    d.setTool(tool).click(700, 500);
    expect(d.controller.quickShape).toBeNull();
    expect(d.state().arrowStrokes).toHaveLength(1);
  });

  it.each([
    [4, 8, 2],
    [0.5, 8, 2],
    [4, 12, 1],
  ])('at zoom %f a quick release %f world units from the port press is a quick click: %i shape(s)', (z, off, n) => {
    const { d, port, screen } = source(z);
    d.pointerDown(...screen(port.x, port.y))
      .pointerMove(...screen(port.x, port.y + off))
      .pointerUp(...screen(port.x, port.y + off));
    expect(d.state().shapes).toHaveLength(n);
  });

  it('a slow connector shorter than 10 world units connects to the shape in front of its port', () => {
    const { d, port } = source(1);
    const ahead = d.store.addShape(box(400, 0, 120, 80));
    d.store.selectShape(null);
    // Released 6 units beyond the port itself (the dot sits 20 further out).
    const end = getPortOf(d.state().shapes[0], 'e', 'whiteboard')!.x + 6;
    d.pointerDown(port.x, port.y).wait(400).pointerMove(end, port.y).pointerUp(end, port.y);
    expect(d.state().shapes).toHaveLength(2);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourcePort: 'e', targetShapeId: ahead, targetPort: 'w' });
  });

  it('a double click near a free start opens the popup at the pointer; choosing attaches the shape there and keeps the end', () => {
    const { d } = board();
    const src = d.store.addShape(box(400, 0, 100, 60));
    const id = d.store.addArrowStroke(
      arrow({ startX: 0, startY: 300, endX: 400, endY: 30, targetShapeId: src, targetPort: 'w' }),
    );
    d.store.selectShape(null);
    d.controller.doubleClick({ x: 20, y: 310 }, { x: 20, y: 310 });
    expect(d.controller.quickShape).toEqual({ x: 0, y: 300, displayX: 20, displayY: 310, arrowId: id });
    d.controller.applyQuickShape('rectangle');
    const made = d.state().shapes[1];
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourceShapeId: made.id, targetShapeId: src, routeType: 'elbow' });
    expect(d.controller.quickShape).toBeNull();
  });

  it('choosing a shape for an arrow deleted meanwhile only closes the popup', () => {
    const { d, port } = source(1);
    d.pointerDown(port.x, port.y).pointerMove(400, 300).wait(400).pointerUp(400, 300);
    d.store.deleteArrowStroke(d.state().arrowStrokes[0].id);
    d.controller.applyQuickShape('circle');
    expect(d.controller.quickShape).toBeNull();
    expect(d.state().shapes).toHaveLength(1);
  });
});

describe('callouts', () => {
  it('while a shape text is edited a press with the callout tool only commits the text', () => {
    const { d } = board(1, 'callout');
    const id = d.store.addShape(box(0, 0, 100, 100));
    d.controller.text.begin({ kind: 'shape', id, buffer: '' });
    d.controller.text.type('Done');
    d.click(300, 300);
    expect(d.state().shapes).toHaveLength(1);
    expect(d.state().shapes[0].text).toBe('Done');
    expect(d.controller.text.editing).toBeNull();
    expect(d.tools.selectedTool).toBe('callout');
  });

  it('with the callout tool a press on a callout selects it; on the selected one it edits the label on release', () => {
    const Z = 4;
    const d = surfaceDriver({ tool: 'callout', camera: cam(Z) });
    d.click(100 * Z, 100 * Z)
      .setTool('callout')
      .click(300 * Z, 100 * Z);
    const [first] = d.state().shapes;
    d.controller.calloutLabel = null;
    d.setTool('callout');
    const mid: [number, number] = [(first.x + first.width / 2) * Z, (first.y + first.height / 2) * Z];
    d.pointerDown(...mid);
    expect(d.state().selectedShapeId).toBe(first.id);
    d.pointerUp(...mid);
    expect(d.controller.calloutLabel).toBeNull();
    d.pointerDown(...mid);
    expect(d.controller.calloutLabel).toBeNull();
    d.pointerUp(...mid);
    expect(d.controller.calloutLabel).toBe(first.id);
    expect(d.state().shapes).toHaveLength(2);
  });

  it('a double click on a callout selects it and edits its label; with an effect tool nothing happens', () => {
    const { d } = board(1, 'callout');
    d.click(200, 200);
    const c = d.state().shapes[0];
    d.controller.calloutLabel = null;
    d.store.selectShape(null);
    const mid = { x: c.x + c.width / 2, y: c.y + c.height / 2 };
    d.setTool('blur');
    d.controller.doubleClick(mid, mid);
    expect(d.controller.calloutLabel).toBeNull();
    d.setTool('select');
    d.controller.doubleClick(mid, mid);
    expect(d.state().selectedShapeId).toBe(c.id);
    expect(d.controller.calloutLabel).toBe(c.id);
  });
});

describe('a double click on a port', () => {
  it.each([
    ['nothing in front', false, 2],
    ['a shape in front', true, 2],
  ])('with %s makes one connector, not one per click', (_what, withFront, shapes) => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0, 120, 80));
    if (withFront) d.store.addShape(box(400, 0, 120, 80));
    d.store.selectShape(null);
    const dot = portIndicator(getPortOf(d.state().shapes[0], 'e', 'whiteboard')!, 1);
    d.pointerMove(dot.x, dot.y).doubleClick(dot.x, dot.y);
    expect(d.state().shapes).toHaveLength(shapes);
    expect(d.state().arrowStrokes).toHaveLength(1);
    expect(d.state().arrowStrokes[0]).toMatchObject({ sourcePort: 'e', targetShapeId: d.state().shapes[1].id });
  });
});
