// The editor canvas's gestures through the engine's headless driver, set up as the editor view
// sets its canvas up: a camera of the display scale, pointer positions clamped to the image.
import { describe, expect, it } from 'vitest';
import { getRotationHandlePosition } from '../../engine/hit/handles';
import { arrow, box, line, pen } from '../../engine/store/testing';
import { surfaceDriver } from '../../engine/surface/driver';

const editor = (tool = 'select', scale = 1) =>
  surfaceDriver({
    kind: 'editor',
    tool,
    camera: { effectiveScale: scale, offsetX: 0, offsetY: 0 },
    clipToImageBounds: true,
    width: 1000,
    height: 800,
  });

describe('drawing on the editor canvas', () => {
  it.each([
    ['shapes', [50, 50], [54, 80], 0],
    ['shapes', [50, 50], [60, 60], 1],
    ['arrow', [100, 100], [103, 100], 0],
    ['line', [100, 100], [100, 130], 1],
    ['pen', [10, 10], [60, 60], 1],
  ] as const)('%s from %o to %o makes %i item(s)', (tool, from, to, count) => {
    const d = editor(tool).drag([from[0], from[1]], [to[0], to[1]]);
    const s = d.state();
    expect(s.shapes.length + s.arrowStrokes.length + s.lineStrokes.length + s.penStrokes.length).toBe(count);
  });

  it('a drag past the image edge is clamped to the image', () => {
    const d = editor('shapes').drag([900, 700], [1200, 900]);
    const [s] = d.state().shapes;
    expect([s.x + s.width, s.y + s.height]).toEqual([1000, 800]);
  });
});

describe('selecting, moving and erasing', () => {
  it('the marquee picks up a blur region by its brush and a shape it touches', () => {
    const d = editor('blur').drag([100, 400], [300, 400]);
    d.store.addShape(box(500, 500, 50, 50));
    d.setTool('select').drag([90, 380], [520, 520]);
    expect(d.state().selectedIds.size).toBe(2);
  });

  it('a group drag moves a connector between two members rigidly and re-routes one to an outsider', () => {
    const d = editor();
    const a = d.store.addShape(box(100, 100, 100, 50));
    const b = d.store.addShape(box(400, 100, 100, 50));
    const c = d.store.addShape(box(100, 400, 100, 50));
    // Several items selected: a press inside one of them, even near a port, moves them all.
    const inner = d.store.addArrowStroke(
      arrow({
        startX: 200,
        startY: 125,
        endX: 400,
        endY: 125,
        sourceShapeId: a,
        sourcePort: 'e',
        targetShapeId: b,
        targetPort: 'w',
      }),
    );
    const outer = d.store.addArrowStroke(
      arrow({
        startX: 150,
        startY: 150,
        endX: 150,
        endY: 400,
        sourceShapeId: a,
        sourcePort: 's',
        targetShapeId: c,
        targetPort: 'n',
      }),
    );
    d.store.selectMultiple([a, b]);
    d.drag([150, 125], [150, 225]);
    const byId = (id: string) => d.state().arrowStrokes.find((x) => x.id === id)!;
    expect([byId(inner).startY, byId(inner).endY]).toEqual([225, 225]);
    expect(byId(outer).endY).toBe(400);
    expect(byId(outer).startY).toBe(250);
    d.store.undo();
    expect(d.state().shapes.find((s) => s.id === a)!.y).toBe(100);
  });

  it.each([
    ['full', 1, 0],
    ['partial', 2, 2],
  ] as const)('the %s eraser across two strokes leaves %i strokes changed, %i in place', (mode, changed, remaining) => {
    const d = editor();
    d.store.addPenStroke({ ...pen(), points: [0, 100, 200].map((x, i) => ({ x, y: 100, pressure: 1, timestamp: i })) });
    d.store.addPenStroke({ ...pen(), points: [0, 100, 200].map((x, i) => ({ x, y: 110, pressure: 1, timestamp: i })) });
    d.tools = { ...d.tools, eraserMode: mode };
    d.setTool('eraser').pointerDown(100, 105).pointerUp(100, 105);
    const strokes = d.state().penStrokes;
    if (mode === 'full') expect(strokes).toHaveLength(changed);
    else expect(strokes.length).toBeGreaterThanOrEqual(remaining + 1);
  });

  it('a click on a port duplicates the shape beside it; a second click connects to that copy', () => {
    const d = editor();
    d.store.addShape(box(100, 100, 100, 50));
    d.store.selectShape(null);
    d.click(220.5, 125);
    d.store.selectShape(null);
    d.click(220.5, 125);
    expect(d.state().shapes).toHaveLength(2);
    expect(d.state().arrowStrokes).toHaveLength(2);
  });
});

describe('callouts', () => {
  it('the callout tool places numbered callouts one after another and opens each label', () => {
    const d = editor('callout').click(100, 100);
    expect(d.controller.calloutLabel).toBe(d.state().shapes[0].id);
    d.click(300, 300);
    expect(d.state().shapes.map((s) => [s.type, s.calloutNumber])).toEqual([
      ['callout', 1],
      ['callout', 2],
    ]);
    expect(d.tools.selectedTool).toBe('callout');
    d.click(110, 110);
    expect([d.state().shapes.length, d.controller.calloutLabel]).toEqual([2, d.state().shapes[0].id]);
  });
});

describe('attached images', () => {
  it('a press on an attachment selects it and a drag moves it, as one undo step', () => {
    const d = editor();
    d.store.addShape(box(600, 600, 50, 50));
    const id = d.store.addScreenshotImage({
      type: 'screenshot-image',
      x: 100,
      y: 100,
      width: 200,
      height: 100,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:image/png;base64,AA==',
    });
    d.store.selectScreenshotImage(null);
    d.drag([150, 150], [250, 200]);
    const [img] = d.state().screenshotImages;
    expect([d.state().selectedScreenshotImageId, img.x, img.y]).toEqual([id, 200, 150]);
    d.store.undo();
    expect(d.state().screenshotImages[0].x).toBe(100);
  });
});

describe('turning a line', () => {
  it('one turn by its handle is one undo step', () => {
    const d = editor();
    const id = d.store.addLineStroke({ ...line(), startX: 100, startY: 100, endX: 300, endY: 100 });
    d.store.addShape(box(600, 600, 40, 40));
    d.store.selectLineStroke(id);
    const before = d.state().lineStrokes[0];
    const icon = getRotationHandlePosition(before, 1)!;
    d.drag([icon.x, icon.y], [icon.x + 80, icon.y + 80]);
    const turned = d.state().lineStrokes[0];
    expect([turned.startX, turned.startY]).not.toEqual([100, 100]);
    d.store.undo();
    const back = d.state().lineStrokes[0];
    expect([back.startX, back.startY, back.endX, back.endY]).toEqual([100, 100, 300, 100]);
    expect(d.state().shapes).toHaveLength(1);
  });
});

describe('text on the editor canvas', () => {
  it('a text item placed by a click and left empty goes away when editing ends', () => {
    const d = editor('text').click(300, 300);
    expect(d.state().textItems).toHaveLength(1);
    d.controller.text.commit(true);
    expect(d.state().textItems).toHaveLength(0);
  });

  it('typed text is kept when editing ends', () => {
    const d = editor('text').click(300, 300);
    d.controller.text.type('Line one\nLine two');
    d.controller.text.commit(true);
    expect(d.state().textItems.map((t) => t.text)).toEqual(['Line one\nLine two']);
  });
});
