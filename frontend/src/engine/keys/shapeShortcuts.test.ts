import { describe, expect, it } from 'vitest';
import { surfaceDriver, type SurfaceDriver } from '../surface/driver';
import type { StoreKind } from '../store/state';
import { handleShapeShortcut } from './shapeShortcuts';

interface Press {
  key: string;
  shift?: boolean;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
  target?: EventTarget | null;
}

/** The shape keys on the driver's store and tool state; whether the event was taken. */
function press(d: SurfaceDriver, kind: StoreKind, p: Press): boolean {
  let taken = false;
  const handled = handleShapeShortcut(
    {
      store: d.store,
      kind,
      setSelectedTool: (tool) => d.controller.options.tools.actions.setSelectedTool(tool),
    },
    {
      key: p.key,
      shiftKey: !!p.shift,
      ctrlKey: !!p.ctrl,
      metaKey: !!p.meta,
      altKey: !!p.alt,
      target: p.target ?? null,
      preventDefault: () => (taken = true),
      stopPropagation: () => undefined,
    },
  );
  expect(handled).toBe(taken);
  return handled;
}

const select = { tagName: 'SELECT', getAttribute: () => null } as unknown as EventTarget;

describe('shape keys', () => {
  it.each([
    ['editor', { key: 'r' }, 'rectangle'],
    ['editor', { key: 'O' }, 'circle'],
    ['editor', { key: 'y' }, 'triangle'],
    ['whiteboard', { key: 'h' }, 'polygon'],
    ['editor', { key: 'R', shift: true }, 'rectangle'],
    ['whiteboard', { key: 'O', shift: true }, 'circle'],
    // On the whiteboard Shift+R is the redact tool's.
    ['whiteboard', { key: 'R', shift: true }, null],
    ['editor', { key: 'r', ctrl: true }, null],
    ['editor', { key: 'o', meta: true }, null],
    ['editor', { key: 'y', alt: true }, null],
    ['editor', { key: 'h', target: select }, null],
    ['editor', { key: 'x' }, null],
    ['editor', { key: 'constructor' }, null],
    ['editor', { key: undefined as unknown as string }, null],
  ] as const)('%s %j picks %s', (kind, p, shape) => {
    const d = surfaceDriver({ kind });
    d.store.updateDefaults({ type: 'diamond' });
    expect(press(d, kind, p)).toBe(shape !== null);
    expect(d.state().defaults.type).toBe(shape ?? 'diamond');
    expect(d.tools.selectedTool).toBe(shape ? 'shapes' : 'select');
  });

  it('are ignored while a shape text is edited', () => {
    const d = surfaceDriver({ kind: 'editor' });
    d.store.setIsEditingShapeText(true);
    expect(press(d, 'editor', { key: 'r' })).toBe(false);
    expect(d.tools.selectedTool).toBe('select');
  });

  // Choosing the shapes tool closes the panels of other tools, the highlighter's among them.
  it('H after the surface chose the highlighter ends on the hexagon shapes tool, its panel closed', () => {
    const d = surfaceDriver({ kind: 'editor' });
    d.key('h');
    expect(d.tools.selectedTool).toBe('highlighter');
    press(d, 'editor', { key: 'h' });
    expect(d.tools.selectedTool).toBe('shapes');
    expect(d.state().defaults.type).toBe('polygon');
    expect(d.tools.isHighlighterPanelOpen).toBe(false);
  });
});
