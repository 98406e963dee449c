// DOM cases of the effects, shapes and spotlight popups, of the item option bars and of the arrow
// bar's colour dialog.
import { createRef, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import {
  ArrowOptionsPopover,
  EffectsPopup,
  LineOptionsPopover,
  ShapeOptionsPopover,
  ShapesPopup,
  SpotlightPopup,
} from '../../src/engine/options';
import { ShapeProvider } from '../../src/engine/store/ShapeContext';
import { box as shapeBox, line, testStore } from '../../src/engine/store/testing';
import type { StoreKind } from '../../src/engine/store/state';
import { expectEqual, exposeCases, test } from '../domCases';

// The bundle is React's production build, which has no `act`: let the scheduled work run instead.
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));
const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));


let root: Root | null = null;
/** The anchor button sits low in the window, like a bottom tool strip. */
const anchor = createRef<HTMLButtonElement>();
const Anchor = () => (
  <button ref={anchor} type="button" style={{ position: 'fixed', left: 600, top: 900, width: 40, height: 40 }}>
    tool
  </button>
);
/** Mounts synchronously, effects included, so a press can follow in the very same tick. */
function mountNow(node: ReactNode) {
  root = createRoot(document.getElementById('root')!);
  flushSync(() => root!.render(node));
}
async function mount(node: ReactNode) {
  mountNow(node);
  await frames();
  await pause(10);
}
async function unmount() {
  root?.unmount();
  root = null;
  await pause(10);
}

const popup = () => document.querySelector('[role="dialog"]') as HTMLElement | null;
const rowOf = (label: string) =>
  [...document.querySelectorAll('[role="dialog"] button')].find((b) =>
    b.textContent?.startsWith(label),
  ) as HTMLButtonElement;
const press = (target: EventTarget) =>
  target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, composed: true }));
const escape = () => {
  const e = new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
  document.body.dispatchEvent(e);
  return e;
};
const pointer = (target: EventTarget, type: string, x: number, y: number) =>
  target.dispatchEvent(
    new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, isPrimary: true }),
  );
function setRange(input: HTMLInputElement, value: number) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, String(value));
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
const box = (el: Element) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left), y: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom) };
};

function recorder() {
  const log: string[] = [];
  return {
    log,
    note: (what: string) => (value?: unknown) =>
      void log.push(value === undefined ? what : `${what} ${JSON.stringify(value)}`),
  };
}

test('effects: an outside press closes only from the next tick; the popup and its button never', async () => {
  const { log, note } = recorder();
  mountNow(
    <>
      <Anchor />
      <EffectsPopup anchorRef={anchor} currentTool="blur" onSelect={note('select')} onClose={note('close')} />
    </>,
  );
  press(document.body);
  expectEqual(log, [], 'the opening press is still travelling');
  await pause(5);
  press(anchor.current!);
  press(rowOf('Pixelate'));
  press(popup()!);
  expectEqual(log, [], 'presses on the button and the popup');
  press(document.body);
  expectEqual(log, ['close'], 'a press elsewhere');
  await unmount();
});

test('effects: Escape is caught before other key handlers and its default prevented', async () => {
  const { log, note } = recorder();
  const seen: boolean[] = [];
  const later = (e: KeyboardEvent) => seen.push(e.defaultPrevented);
  document.body.addEventListener('keydown', later);
  try {
    await mount(
      <>
        <Anchor />
        <EffectsPopup anchorRef={anchor} currentTool="blur" onSelect={note('select')} onClose={note('close')} />
      </>,
    );
    const e = escape();
    expectEqual([log, e.defaultPrevented], [['close'], true], 'closed, default prevented');
    expectEqual(seen, [true], 'the page key handlers see it handled');
    escape();
    expectEqual(log.length, 2, 'every Escape asks to close');
  } finally {
    document.body.removeEventListener('keydown', later);
    await unmount();
  }
});

test('effects: rows, tint, badges; choosing selects and then closes', async () => {
  const { log, note } = recorder();
  await mount(
    <>
      <Anchor />
      <EffectsPopup anchorRef={anchor} currentTool="redact" onSelect={note('select')} onClose={note('close')} />
    </>,
  );
  const rows = [...popup()!.querySelectorAll('button')];
  expectEqual(
    rows.map((b) => b.textContent),
    ['BlurSHIFTB', 'PixelateSHIFTP', 'RedactSHIFTR'],
    'rows with their badges',
  );
  expectEqual(
    rows.map((b) => [b.getAttribute('aria-pressed'), getComputedStyle(b).backgroundColor, b.offsetHeight]),
    [
      ['false', 'rgba(0, 0, 0, 0)', 44],
      ['false', 'rgba(0, 0, 0, 0)', 44],
      ['true', 'rgba(53, 158, 146, 0.08)', 44],
    ],
    'the current tool tinted',
  );
  const frame = popup()!;
  const anchorBox = box(anchor.current!);
  expectEqual(
    [box(frame).bottom + 12 <= anchorBox.y + 1, getComputedStyle(frame).zIndex, frame.offsetWidth >= 240],
    [true, '10300', true],
    'above its button, over the bars, at least 240 wide',
  );
  rowOf('Pixelate').click();
  expectEqual(log, ['select "pixelate"', 'close'], 'select then close');
  await unmount();
});

test('effects and shapes move by their background, not by their rows, and stay where dropped', async () => {
  const { note } = recorder();
  for (const which of ['effects', 'shapes']) {
    await mount(
      <>
        <Anchor />
        {which === 'effects' ? (
          <EffectsPopup anchorRef={anchor} currentTool="blur" onSelect={note('s')} onClose={note('c')} />
        ) : (
          <ShapesPopup anchorRef={anchor} currentShape="circle" onSelect={note('s')} onClose={note('c')} />
        )}
      </>,
    );
    const frame = popup()!;
    const start = box(frame);
    const row = rowOf(which === 'effects' ? 'Blur' : 'Circle');
    pointer(row, 'pointerdown', start.x + 20, start.y + 20);
    pointer(frame, 'pointermove', start.x - 80, start.y - 100);
    pointer(frame, 'pointerup', start.x - 80, start.y - 100);
    await frames();
    expectEqual(box(frame), start, `${which}: a row press does not drag`);
    pointer(frame, 'pointerdown', start.x + 2, start.y + 2);
    pointer(frame, 'pointermove', start.x - 98, start.y - 118);
    pointer(frame, 'pointerup', start.x - 98, start.y - 118);
    await frames();
    await frames();
    const moved = box(frame);
    expectEqual([moved.x - start.x, moved.y - start.y], [-100, -120], `${which}: dragged and kept`);
    await unmount();
  }
});

test('shapes: choosing only selects; the popup clears the area to avoid', async () => {
  const { log, note } = recorder();
  // The subject sits just above the avoided box, which it overlaps by 20 pixels.
  const avoidRect = { x: 500, y: 500, width: 300, height: 200 };
  const anchorRect = { x: 550, y: 420, width: 100, height: 100 };
  await mount(
    <>
      <Anchor />
      <ShapesPopup
        anchorRef={anchor}
        anchorRect={anchorRect}
        avoidRect={avoidRect}
        currentShape="polygon"
        preferredSide="bottom"
        onSelect={note('select')}
        onClose={note('close')}
      />
    </>,
  );
  const frame = popup()!;
  const placed = box(frame);
  expectEqual(
    placed.y >= avoidRect.y + avoidRect.height + 12 - 1,
    true,
    `below the avoided box (${JSON.stringify(placed)})`,
  );
  const current = rowOf('Hexagon');
  expectEqual(
    [rowOf('Rectangle').textContent, current.getAttribute('aria-pressed'), getComputedStyle(current).backgroundColor],
    ['RectangleR', 'true', 'rgba(0, 0, 0, 0.06)'],
    'rows and tint',
  );
  expectEqual(getComputedStyle(current.querySelector('span')!).color, 'rgb(53, 158, 146)', 'teal icon');
  rowOf('Circle').click();
  expectEqual(log, ['select "circle"'], 'the host decides about closing');
  const e = escape();
  expectEqual([log.at(-1), e.defaultPrevented], ['close', true], 'Escape');
  await unmount();
});

test('spotlight: shape rows and the dimming slider report patches; header only with a delete action', async () => {
  const { log, note } = recorder();
  const settings = { shape: 'rectangle' as const, dimOpacity: 60 };
  await mount(
    <>
      <Anchor />
      <SpotlightPopup anchorRef={anchor} settings={settings} onChange={note('change')} onClose={note('close')} />
    </>,
  );
  expectEqual(!!document.querySelector('[aria-label="Delete this spotlight"]'), false, 'no header without onDelete');
  expectEqual(rowOf('Rectangle').getAttribute('aria-pressed'), 'true', 'current shape');
  rowOf('Hexagon').click();
  const slider = popup()!.querySelector('input[type="range"]') as HTMLInputElement;
  expectEqual([slider.min, slider.max, slider.value], ['10', '95', '60'], 'range');
  const fill = popup()!.querySelector('[data-slider-fill]') as HTMLElement;
  const track = fill.parentElement!;
  expectEqual(Math.round((fill.offsetWidth / track.offsetWidth) * 85), 50, 'filled (60 - 10) / 85 of the track');
  expectEqual(popup()!.textContent?.includes('Opacity60%'), true, 'value with %');
  setRange(slider, 40);
  expectEqual(log, ['change {"shape":"hexagon"}', 'change {"dimOpacity":40}'], 'patches');
  const frame = popup()!;
  const start = box(frame);
  pointer(frame, 'pointerdown', start.x + 2, start.y + 2);
  pointer(frame, 'pointermove', start.x - 98, start.y - 98);
  pointer(frame, 'pointerup', start.x - 98, start.y - 98);
  await frames();
  expectEqual(box(frame), start, 'not draggable');
  await pause(5);
  press(document.body);
  expectEqual(log.at(-1), 'close', 'outside press');
  await unmount();

  const deleted = recorder();
  await mount(
    <>
      <Anchor />
      <SpotlightPopup
        anchorRef={anchor}
        settings={settings}
        onChange={deleted.note('change')}
        onClose={deleted.note('close')}
        onDelete={() => deleted.log.push('delete')}
      />
    </>,
  );
  const del = document.querySelector('[aria-label="Delete this spotlight"]') as HTMLButtonElement;
  expectEqual([popup()!.textContent?.startsWith('Spotlight'), del.title], [true, 'Delete this spotlight'], 'header');
  del.click();
  expectEqual(deleted.log, ['delete'], 'delete');
  await unmount();
});

async function arrowBar(kind: StoreKind, stroke: { color: string; opacity: number }) {
  const store = testStore(kind);
  const id = store.addArrowStroke({
    ...line(),
    ...stroke,
    type: 'arrow',
    headType: 'standard',
    gradient: { type: 'linear', angle: 0, stops: [] },
  } as never);
  await mount(
    <ShapeProvider kind={kind} store={store}>
      <ArrowOptionsPopover arrowId={id} position={{ x: 500, y: 300 }} kind={kind} />
    </ShapeProvider>,
  );
  const colour = document.querySelector('button[aria-label="Color"]') as HTMLButtonElement;
  const arrow = () => store.getState().arrowStrokes[0];
  return { store, colour, arrow };
}
const dialog = () => document.querySelector('.text-color-picker-dialog') as HTMLElement | null;
/** A press as the pointer makes it: pointer down, then the click. */
async function pressAndClick(el: HTMLElement) {
  const r = el.getBoundingClientRect();
  pointer(el, 'pointerdown', r.left + 2, r.top + 2);
  press(el);
  // The click comes in a later task, after whatever the press set off has been rendered.
  await pause(20);
  el.click();
  await frames();
}

test('arrow colour: the dialog opens below the button with the colour and opacity, and writes both back', async () => {
  for (const kind of ['whiteboard', 'editor'] as const) {
    const { store, colour, arrow } = await arrowBar(kind, { color: '#FF0000', opacity: 50 });
    await pressAndClick(colour);
    await frames();
    const d = dialog();
    expectEqual(!!d, true, `${kind}: opened`);
    expectEqual(document.querySelectorAll('.text-color-picker-dialog input[type="range"]').length, 1, 'one dialog');
    expectEqual(
      (d!.querySelector('input[type="range"]') as HTMLInputElement).value,
      '50',
      `${kind}: opacity from #FF000080`,
    );
    const b = box(colour);
    const placed = box(d!);
    expectEqual([placed.x, placed.y], [b.x, b.bottom + 8], `${kind}: below the button, start-aligned`);
    (d!.querySelector('[aria-label="Color #0561A6"]') as HTMLButtonElement).click();
    expectEqual(
      [
        arrow().color,
        arrow().opacity,
        arrow().gradient,
        store.getState().arrowDefaults.color,
        store.getState().arrowDefaults.opacity,
      ],
      ['#0561A6', 50, undefined, '#0561A6', 50],
      `${kind}: swatch`,
    );
    await frames();
    setRange(d!.querySelector('input[type="range"]') as HTMLInputElement, 100);
    expectEqual(
      [arrow().color, arrow().opacity, store.getState().arrowDefaults.opacity],
      ['#0561A6', 100, 100],
      `${kind}: opacity`,
    );
    await pause(120);
    await pressAndClick(colour);
    expectEqual(!!dialog(), false, `${kind}: the Color button closes it and does not reopen it`);
    await pressAndClick(colour);
    expectEqual(!!dialog(), true, `${kind}: and opens it again`);
    await pause(120);
    pointer(document.body, 'pointerdown', 5, 5);
    await frames();
    expectEqual(!!dialog(), false, `${kind}: a press elsewhere closes it`);
    store.undo();
    expectEqual([arrow().color, arrow().opacity], ['#0561A6', 50], `${kind}: the opacity drag was one step`);
    await unmount();
  }
});

test('arrow colour: a full-opacity arrow opens the dialog at 100', async () => {
  const { colour } = await arrowBar('whiteboard', { color: '#00ff00', opacity: 100 });
  await pressAndClick(colour);
  expectEqual((dialog()!.querySelector('input[type="range"]') as HTMLInputElement).value, '100', 'opacity');
  expectEqual(!!dialog()!.querySelector('[aria-label="Color #0561A6"] svg'), false, 'no swatch checked');
  await unmount();
});

// Item option bars.
const bar = () => document.querySelector('[role="toolbar"]') as HTMLElement;
const barButton = (name: string) => bar().querySelector(`button[aria-label="${name}"]`) as HTMLButtonElement;
const swatch = (title: string) =>
  document.querySelector(`[role="toolbar"] button[title="${title}"]`) as HTMLButtonElement | null;
const noColour = () =>
  [...bar().querySelectorAll('button')].find(
    (b) => b.style.background.includes('linear-gradient') && b.style.width === '24px',
  )!;

async function shapeBar(kind: StoreKind, at: { x: number; y: number }, over: object = {}) {
  const store = testStore(kind);
  const id = store.addShape({ ...shapeBox(100, 100, 200, 100), ...over } as never);
  await mount(
    <ShapeProvider kind={kind} store={store}>
      <ShapeOptionsPopover shapeId={id} position={at} kind={kind} />
    </ShapeProvider>,
  );
  await frames();
  return { store, shape: () => store.getState().shapes[0] };
}

test('item bars: the whiteboard pins them centred 64 (lines 48) px above the item, never above 8; the editor places them 20 px above', async () => {
  const seen: unknown[] = [];
  for (const [kind, y] of [
    ['whiteboard', 400],
    ['whiteboard', 30],
    ['editor', 400],
  ] as const) {
    await shapeBar(kind, { x: 700, y });
    const b = box(bar());
    seen.push([kind, y, Math.abs((b.x + b.right) / 2 - 700) <= 1, kind === 'editor' ? b.bottom : b.y]);
    await unmount();
  }
  expectEqual(
    seen,
    [
      ['whiteboard', 400, true, 336],
      ['whiteboard', 30, true, 8],
      ['editor', 400, true, 380],
    ],
    'centred; top or bottom',
  );
  const store = testStore('whiteboard');
  const id = store.addLineStroke(line());
  await mount(
    <ShapeProvider kind="whiteboard" store={store}>
      <LineOptionsPopover lineId={id} position={{ x: 700, y: 400 }} kind="whiteboard" />
    </ShapeProvider>,
  );
  expectEqual(box(bar()).y, 352, 'line bar 48 above');
  await unmount();
});

test('item bars: the grip drags the bar along with the pointer and it stays there', async () => {
  for (const kind of ['editor', 'whiteboard'] as const) {
    await shapeBar(kind, { x: 700, y: 500 });
    const grip = bar().querySelector('[data-bar-grip]') as HTMLElement;
    const start = box(bar());
    pointer(grip, 'pointerdown', start.x + 5, start.y + 10);
    pointer(grip, 'pointermove', start.x - 95, start.y + 60);
    pointer(grip, 'pointerup', start.x - 95, start.y + 60);
    await frames();
    await frames();
    const moved = box(bar());
    expectEqual([moved.x - start.x, moved.y - start.y], [-100, 50], `${kind}: moved with the pointer`);
    await unmount();
  }
  const store = testStore('whiteboard');
  const id = store.addArrowStroke({ ...line(), type: 'arrow', headType: 'standard' } as never);
  await mount(
    <ShapeProvider kind="whiteboard" store={store}>
      <ArrowOptionsPopover arrowId={id} position={{ x: 700, y: 500 }} kind="whiteboard" />
    </ShapeProvider>,
  );
  expectEqual(!!bar().querySelector('[data-bar-grip]'), false, 'the whiteboard arrow bar has no grip');
  await unmount();
});

test('shape bar: a sub-panel opens above the bar where it fits, else below; the button, a choice or an outside press closes it', async () => {
  const sides: unknown[] = [];
  for (const y of [1000, 150]) {
    await shapeBar('editor', { x: 700, y });
    barButton('Border Property').click();
    await frames();
    const panel = bar().querySelector('[data-sub-panel]')!;
    sides.push(box(panel).bottom <= box(bar()).y ? 'above' : box(panel).y >= box(bar()).bottom ? 'below' : 'over');
    await unmount();
  }
  expectEqual(sides, ['above', 'below'], 'border panel sides');

  await shapeBar('whiteboard', { x: 700, y: 500 });
  const panelOpen = () =>
    !!bar().querySelector(
      'input[type="range"], button[aria-label="Decrease border width"], button[aria-label="Hexagon"]',
    );
  barButton('Fill color').click();
  await frames();
  expectEqual(panelOpen(), true, 'opened');
  barButton('Fill color').click();
  await frames();
  expectEqual(panelOpen(), false, 'the same button closes it');
  barButton('Corner radius').click();
  await frames();
  press(bar());
  await frames();
  expectEqual(panelOpen(), true, 'a press on the bar keeps it');
  press(document.body);
  await frames();
  expectEqual(panelOpen(), false, 'a press elsewhere closes it');
  barButton('Shape type').click();
  await frames();
  barButton('Hexagon').click();
  await frames();
  expectEqual(panelOpen(), false, 'choosing a type closes the row');
  await unmount();
});

test('shape bar: a shape keeps a fill or a border; the border width stops at 0 and 50', async () => {
  const { store, shape } = await shapeBar(
    'editor',
    { x: 700, y: 600 },
    {
      fill: { type: 'transparent', color: 'transparent' },
    },
  );
  barButton('Border Property').click();
  await frames();
  expectEqual(
    [noColour().disabled, noColour().title, getComputedStyle(noColour()).cursor],
    [true, 'Shape needs a fill or a border', 'not-allowed'],
    'no border refused while the fill is transparent',
  );
  noColour().click();
  expectEqual(shape().border.fill.type, 'solid', 'border kept');
  const minus = barButton('Decrease border width');
  const plus = barButton('Increase border width');
  const width = () => shape().border.width;
  for (let i = 0; i < 5; i++) {
    minus.click();
    await pause(0);
  }
  const low = [width(), store.getState().defaults.border.width];
  for (let i = 0; i < 60; i++) {
    plus.click();
    await pause(0);
  }
  expectEqual(
    [low, width(), store.getState().defaults.border.width],
    [[0, 0], 50, 50],
    'steps clamp, shape and defaults',
  );
  // With a fill, the border can go; then the fill cannot.
  barButton('Border Property').click();
  barButton('Fill color').click();
  await frames();
  swatch('#FCF281')!.click();
  await frames();
  barButton('Fill color').click();
  barButton('Border Property').click();
  await frames();
  expectEqual([noColour().disabled, noColour().title], [false, 'No border'], 'no border offered with a fill');
  noColour().click();
  await frames();
  expectEqual(
    [shape().border.fill.type, store.getState().defaults.border.fill.type],
    ['transparent', 'transparent'],
    'border cleared',
  );
  barButton('Border Property').click();
  barButton('Fill color').click();
  await frames();
  expectEqual([noColour().disabled, noColour().title], [true, 'Shape needs a fill or a border'], 'no fill refused now');
  await unmount();
});

test("shape bar: fill opacity is the shape's own; fill colour goes to the defaults too, without its gradient", async () => {
  const { store, shape } = await shapeBar(
    'whiteboard',
    { x: 700, y: 600 },
    {
      fill: { type: 'gradient', color: '#000000', gradient: { type: 'linear', angle: 0, stops: [] } },
      opacity: 100,
    },
  );
  store.updateDefaultFill({ gradient: { type: 'linear', angle: 0, stops: [] } } as never);
  const defaultOpacity = store.getState().defaults.opacity;
  barButton('Fill color').click();
  await frames();
  setRange(bar().querySelector('input[aria-label="Opacity"]') as HTMLInputElement, 40);
  swatch('#359E92')!.click();
  await frames();
  const next = store.getState().defaults;
  expectEqual(
    [shape().opacity, next.opacity, shape().fill, next.fill.color, next.fill.type, next.fill.gradient],
    [40, defaultOpacity, { type: 'solid', color: '#359E92' }, '#359E92', 'solid', undefined],
    'opacity stays with the shape; colour becomes the default',
  );
  expectEqual(swatch('#359E92')!.textContent, '✓', 'current colour checked');
  swatch('Brand color #E364A2')!.click();
  expectEqual([shape().fill.color, store.getState().defaults.fill.color], ['#E364A2', '#E364A2'], 'brand colour');
  await unmount();
});

test('item bars: a slider drag is one undo step, recorded when it is let go', async () => {
  const { store, shape } = await shapeBar('whiteboard', { x: 700, y: 600 }, { opacity: 100 });
  barButton('Fill color').click();
  await frames();
  const slider = bar().querySelector('input[aria-label="Opacity"]') as HTMLInputElement;
  for (const v of [80, 60, 40]) setRange(slider, v);
  slider.dispatchEvent(new Event('change', { bubbles: true }));
  store.undo();
  expectEqual(shape().opacity, 100, 'one undo goes back to before the drag');
  store.redo();
  expectEqual(shape().opacity, 40, 'redo');
  await unmount();
});

test('line bar: caps, flip and presets in the editor; ends swapped and no presets on the whiteboard', async () => {
  const store = testStore('editor');
  const id = store.addLineStroke({
    ...line(),
    endCap: 'arrow',
    gradient: { type: 'linear', angle: 0, stops: [] },
  } as never);
  const ln = () => store.getState().lineStrokes[0];
  await mount(
    <ShapeProvider kind="editor" store={store}>
      <LineOptionsPopover lineId={id} position={{ x: 700, y: 500 }} />
    </ShapeProvider>,
  );
  await frames();
  expectEqual([bar().offsetHeight, barButton('Color').title], [42, 'Color & opacity'], 'bar height and colour tooltip');
  barButton('Flip direction').click();
  expectEqual(
    [ln().startCap, ln().endCap, ln().startX, ln().endX],
    ['arrow', 'none', 0, 50],
    'caps flipped, points kept',
  );
  barButton('End cap').click();
  await frames();
  const menu = document.querySelector('[role="menu"]') as HTMLElement;
  expectEqual(
    [menu.textContent?.startsWith('End cap'), menu.querySelector('[aria-checked="true"]')?.textContent],
    [true, 'None✓'],
    'menu titled, absent cap is none',
  );
  (
    [...menu.querySelectorAll('[role="menuitemradio"]')].find((m) => m.textContent?.startsWith('Dot')) as HTMLElement
  ).click();
  await frames();
  expectEqual(
    [
      ln().endCap,
      store.getState().lineDefaults.endCap,
      !!document.querySelector('[role="menu"]'),
    ],
    ['dot', 'dot', false],
    'cap chosen',
  );
  barButton('Thickness').click();
  await frames();
  (bar().querySelector('button[aria-label="10px"]') as HTMLButtonElement).click();
  await frames();
  const presets = [...bar().querySelectorAll('button[aria-label$="px"]')].map((b) => [
    b.textContent,
    getComputedStyle(b.querySelector('span')!).height,
    getComputedStyle(b.querySelector('span')!).backgroundColor,
  ]);
  expectEqual(
    presets.map((p) => p.join(' ')),
    [
      '1 1px rgb(156, 163, 175)',
      '2 2px rgb(156, 163, 175)',
      '4 4px rgb(156, 163, 175)',
      '6 6px rgb(156, 163, 175)',
      '10 8px rgb(16, 185, 129)',
      '16 8px rgb(156, 163, 175)',
    ],
    'presets',
  );
  expectEqual([ln().width, store.getState().lineDefaults.width], [10, 10], 'preset applied');
  barButton('Color').click();
  await frames();
  swatch('#7C3AED')!.click();
  setRange(bar().querySelector('input[aria-label="Opacity"]') as HTMLInputElement, 60);
  await frames();
  expectEqual(
    [
      ln().color,
      ln().gradient,
      ln().opacity,
      store.getState().lineDefaults.color,
      !!bar().querySelector('[data-opacity-badge]'),
    ],
    ['#7C3AED', undefined, 60, '#7C3AED', true],
    'colour and opacity',
  );
  await unmount();

  const wb = testStore('whiteboard');
  const wid = wb.addLineStroke({ ...line(), endCap: 'arrow' } as never);
  const wl = () => wb.getState().lineStrokes[0];
  await mount(
    <ShapeProvider kind="whiteboard" store={wb}>
      <LineOptionsPopover lineId={wid} position={{ x: 700, y: 500 }} kind="whiteboard" />
    </ShapeProvider>,
  );
  await frames();
  barButton('Swap line sides').click();
  expectEqual(
    [wl().startX, wl().endX, wl().startCap, wl().endCap],
    [50, 0, undefined, 'arrow'],
    'ends swapped, caps kept',
  );
  barButton('Start style').click();
  await frames();
  const startMenu = document.querySelector('[role="menu"]') as HTMLElement;
  expectEqual(startMenu?.textContent?.startsWith('Start cap'), true, 'start style opens the start cap menu');
  (
    [...startMenu.querySelectorAll('[role="menuitemradio"]')].find((m) =>
      m.textContent?.startsWith('Square'),
    ) as HTMLElement
  ).click();
  await frames();
  expectEqual(wl().startCap, 'square', 'start cap chosen');
  barButton('Thickness').click();
  await frames();
  expectEqual(bar().querySelectorAll('button[aria-label$="px"]').length, 0, 'no presets');
  expectEqual(getComputedStyle(bar()).backgroundColor, 'rgba(255, 255, 255, 0.97)', 'translucent');
  await unmount();
});

exposeCases(unmount);
