// The option bars and dialogs mounted in the browser and pressed like a user would: their
// edge cases that need a real DOM.
import { createElement, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { EraserModePopup } from '../../src/engine/eraser';
import { SwatchColorDialog } from '../../src/engine/swatches';
import { StrokeOptionsPopover } from '../../src/engine/strokes';
import { CalloutOptions } from '../../src/engine/callouts';
import { ShapeProvider, useShapes } from '../../src/engine/store';
import { ToolProvider } from '../../src/engine/tools/ToolContext';
import type { CaseResult } from './effectCases';

function mount(node: ReturnType<typeof createElement>) {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  flushSync(() => root.render(node));
  return {
    unmount: () => {
      flushSync(() => root.unmount());
      host.remove();
    },
  };
}

const byLabel = (label: string) => document.querySelector(`[aria-label="${label}"]`) as HTMLElement | null;

export function eraserBarStaysOpenAndMarksTheMode(): CaseResult {
  const anchor = document.createElement('button');
  Object.assign(anchor.style, { position: 'fixed', left: '300px', top: '400px', width: '36px', height: '36px' });
  document.body.appendChild(anchor);
  const chosen: string[] = [];
  let closed = 0;
  function Host() {
    const [mode, setMode] = useState<'full' | 'partial'>('full');
    return createElement(EraserModePopup, {
      anchorRef: { current: anchor },
      mode,
      onModeChange: (m: 'full' | 'partial') => {
        chosen.push(m);
        setMode(m);
      },
      onClose: () => closed++,
    });
  }
  const m = mount(createElement(Host));
  try {
    const press = (label: string) => flushSync(() => byLabel(label)?.click());
    press('Partial Eraser (Shift+E)');
    const partialPressed = byLabel('Partial Eraser (Shift+E)')?.getAttribute('aria-pressed');
    press('Full Eraser (E)');
    const fullPressed = byLabel('Full Eraser (E)')?.getAttribute('aria-pressed');
    anchor.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    const afterAnchor = closed;
    document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    const bar = document.querySelector('[aria-label="Eraser mode"]') as HTMLElement | null;
    const r = bar?.getBoundingClientRect();
    // Its bottom centre sits 14 px above the anchor's top centre.
    const placed = r ? Math.abs(r.bottom - 386) <= 1 && Math.abs(r.left + r.width / 2 - 318) <= 1 : false;
    const ok =
      chosen.join(',') === 'partial,full' &&
      partialPressed === 'true' &&
      fullPressed === 'true' &&
      afterAnchor === 0 &&
      closed === 1 &&
      placed;
    return {
      name: 'the eraser bar stays open while modes are chosen, marks the chosen one, and closes on a press outside it and its button',
      ok,
      detail: `chosen ${chosen.join(',')}, marked ${partialPressed}/${fullPressed}, closes after a press on the button ${afterAnchor}, elsewhere ${closed}, placed ${placed}`,
    };
  } finally {
    m.unmount();
    anchor.remove();
  }
}

export function swatchDialogReportsColourTexts(): CaseResult {
  const reports: string[] = [];
  let noColour = 0;
  const open = (allowNoColor: boolean, initialColor: string) =>
    mount(
      createElement(SwatchColorDialog, {
        isOpen: true,
        initialColor,
        position: { x: 100, y: 100 },
        allowNoColor,
        onNoColor: () => noColour++,
        onColorChange: (value: string, source: string) => reports.push(`${value}/${source}`),
        onClose: () => undefined,
        variant: 'whiteboard',
      }),
    );
  let m = open(false, '#359E9280');
  try {
    const slider = byLabel('Opacity') as HTMLInputElement | null;
    const startOpacity = slider?.value;
    flushSync(() => byLabel('Color #0561A6')?.click());
    flushSync(() => byLabel('No color')?.click());
    const ignored = noColour;
    m.unmount();
    m = open(true, 'not a colour');
    const reset = (byLabel('Opacity') as HTMLInputElement | null)?.value;
    flushSync(() => byLabel('No color')?.click());
    flushSync(() => byLabel('Brand color #E364A2')?.click());
    const ok =
      startOpacity === '50' &&
      reports.join(' ') === '#0561A680/swatch #E364A2/swatch' &&
      ignored === 0 &&
      noColour === 1 &&
      reset === '100';
    return {
      name: 'the swatch dialog reports colours with alpha below 100, ignores "No color" unless allowed, and opens unknown colours at black 100',
      ok,
      detail: `opened at opacity ${startOpacity}, reports ${reports.join(' ')}, no-colour calls ${ignored} then ${noColour}, reopened at ${reset}`,
    };
  } finally {
    m.unmount();
  }
}

export function strokeBarPresets(): CaseResult {
  let store: ReturnType<typeof useShapes> | null = null;
  function Probe() {
    store = useShapes();
    return null;
  }
  const m = mount(
    createElement(
      ToolProvider,
      null,
      createElement(
        ShapeProvider,
        null,
        createElement(Probe),
        createElement(StrokeOptionsPopover, { mode: 'drawing', anchorRect: { x: 400, y: 600, width: 40, height: 40 } }),
      ),
    ),
  );
  try {
    const range = () => {
      const input = document.querySelector('input[type="range"]') as HTMLInputElement | null;
      return input ? `${input.min}-${input.max}` : 'none';
    };
    flushSync(() => byLabel('Brush (B)')?.click());
    flushSync(() => byLabel('Thickness')?.click());
    const brush = `${store!.penDefaults.width}/${store!.penDefaults.opacity} ${range()}`;
    flushSync(() => byLabel('Pen (P)')?.click());
    const pen = `${store!.penDefaults.width}/${store!.penDefaults.opacity} ${range()}`;
    return {
      name: "the stroke bar's Brush sets the pen to 26 at 40% with thicknesses 17-50; Pen goes back to 4 at 100% with 1-16",
      ok: brush === '26/40 17-50' && pen === '4/100 1-16',
      detail: `brush ${brush}, pen ${pen}`,
    };
  } finally {
    m.unmount();
  }
}

export function calloutVariantClickOrDrag(): CaseResult {
  const patches: string[] = [];
  const m = mount(
    createElement(CalloutOptions, {
      value: { mode: 'status', variant: 'approved' },
      onChange: (p: object) => patches.push(JSON.stringify(p)),
    }),
  );
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Bug') as HTMLElement;
  const r = button.getBoundingClientRect();
  const at = (dx: number) => ({ clientX: r.left + 5 + dx, clientY: r.top + 5, bubbles: true, button: 0, pointerId: 1 });
  const gesture = (dx: number) => {
    button.dispatchEvent(new PointerEvent('pointerdown', at(0)));
    window.dispatchEvent(new PointerEvent('pointermove', at(dx)));
    window.dispatchEvent(new PointerEvent('pointerup', at(dx)));
  };
  try {
    gesture(5);
    const afterClick = patches.length;
    gesture(6);
    const pillLeft = [...document.body.children].some((el) => (el as HTMLElement).style?.zIndex === '99999');
    const ok =
      afterClick === 1 && patches[0] === JSON.stringify({ variant: 'bug' }) && patches.length === 1 && !pillLeft;
    return {
      name: 'a variant moved 5 px before release is chosen; moved 6 px and released off the canvas nothing happens',
      ok,
      detail: `after a 5 px press ${afterClick} change(s) ${patches[0] ?? ''}, after a 6 px drag ${patches.length}, pill left behind ${pillLeft}`,
    };
  } finally {
    m.unmount();
  }
}

export const UI_CASES = [
  eraserBarStaysOpenAndMarksTheMode,
  swatchDialogReportsColourTexts,
  strokeBarPresets,
  calloutVariantClickOrDrag,
];
