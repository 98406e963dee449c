import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell, type FakeShell } from '../../core/fake-shell';
import { setShellTransport } from '../../core/transport';
import { createSidebar, HEARTBEAT_MS, readRegion, WATCH_BEATS, type SidebarView } from './sidebarController';

const REGION = { rx: 300, ry: 0, rw: 1200, rh: 800 };

function setup(overrides: Partial<SidebarView> = {}) {
  const shell = createFakeShell('annotation-sidebar');
  for (const c of [
    'show_annotation_overlay',
    'set_annotation_interactive',
    'raise_annotation_controls',
    'eval_annotation_overlay',
    'cleanup_annotations',
    'hide_annotation_overlay',
    'hide_annotation_sidebar',
    'trigger_annotation_region_capture',
  ])
    shell.handle(c, () => null);
  setShellTransport(shell);
  let position = { x: 400, y: 100 };
  let renders = 0;
  let positionReads = 0;
  const view: SidebarView = {
    render: () => void renders++,
    buttonBox: (id) => ({ left: id === 't-pen' ? 200 : 20, top: 15, width: 32, height: 32 }),
    clientSize: () => ({ width: 548, height: 62 }),
    screenPosition: () => {
      positionReads++;
      return position;
    },
    pixelRatio: () => 1.5,
    ...overrides,
  };
  const log = vi.fn();
  const sidebar = createSidebar(REGION, view, { log });
  return {
    shell,
    sidebar,
    log,
    moveTo: (p: { x: number; y: number }) => void (position = p),
    renders: () => renders,
    positionReads: () => positionReads,
  };
}

/** The overlay calls, as [function name, arguments], in the order they were sent. */
const overlayCalls = (shell: FakeShell) =>
  shell.callsOf('eval_annotation_overlay').map((c) => {
    const { name, args } = c.args as { name: string; args: unknown[] };
    return [name, args] as const;
  });
const interactiveCalls = (shell: FakeShell) =>
  shell.callsOf('set_annotation_interactive').map((c) => (c.args as { interactive: boolean }).interactive);

/** Runs the timers and the promise chains they start until the condition holds. */
async function until(condition: () => boolean, stepMs = 10, limitMs = 5000) {
  for (let t = 0; t <= limitMs && !condition(); t += stepMs) await vi.advanceTimersByTimeAsync(stepMs);
  expect(condition()).toBe(true);
}

const key = (k: string, mods: { shiftKey?: boolean; ctrlKey?: boolean } = {}) => ({
  key: k,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  preventDefault: vi.fn(),
  ...mods,
});

describe('screen-annotation tool bar', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    setShellTransport(null);
  });

  it('opens the overlay over the rectangle and picks the pen as soon as the overlay is shown', async () => {
    const { shell, sidebar } = setup();
    let show!: () => void;
    shell.handle('show_annotation_overlay', () => new Promise<null>((r) => (show = () => r(null))));
    sidebar.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.callsOf('show_annotation_overlay').map((c) => c.args)).toEqual([
      { x: 300, y: 0, width: 1200, height: 800 },
    ]);
    // The show answers after the overlay's priming: nothing interactive before that.
    await vi.advanceTimersByTimeAsync(1000);
    expect(interactiveCalls(shell)).toEqual([]);
    show();
    await vi.advanceTimersByTimeAsync(0);
    expect(overlayCalls(shell).some(([n]) => n === 'setTool')).toBe(true);
    expect(interactiveCalls(shell)).toEqual([true]);
    const [, args] = overlayCalls(shell).find(([n]) => n === 'setTool')!;
    // Anchor: screen x 400 + button left 20… of the pen at 200, less rx 300 / ratio 1.5.
    expect(args.slice(0, 4)).toEqual(['pen', '#359e92', 4, 1.0]);
    expect(args[4]).toEqual({ left: 400, top: 115, right: 432, bottom: 147, width: 32, height: 32 });
    expect(args[5]).toEqual({ left: 200, top: 100, right: 748, bottom: 162, width: 548, height: 62 });
    expect(sidebar.state().active).toBe('pen');
    sidebar.stop();
  });

  it('Pen twice deselects: clearTool and clicks through again', async () => {
    const { shell, sidebar } = setup();
    await sidebar.pick('pen');
    await sidebar.pick('pen');
    await vi.advanceTimersByTimeAsync(0);
    expect(overlayCalls(shell).map(([n]) => n)).toEqual(['setTool', 'clearTool']);
    expect(interactiveCalls(shell)).toEqual([true, false]);
    expect(sidebar.state().active).toBeNull();
  });

  it('Z picks the magnifier, Shift+Z toggles the spotlight, nothing with Ctrl; Escape ends', async () => {
    const { shell, sidebar } = setup();
    const ctrlZ = key('z', { ctrlKey: true });
    sidebar.onKey(ctrlZ);
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls).toEqual([]);
    expect(ctrlZ.preventDefault).not.toHaveBeenCalled();

    sidebar.onKey(key('Z', { shiftKey: true }));
    await vi.advanceTimersByTimeAsync(0);
    expect(sidebar.state().active).toBe('spotlight');
    sidebar.onKey(key('Z', { shiftKey: true }));
    await vi.advanceTimersByTimeAsync(0);
    expect(sidebar.state().active).toBeNull();
    sidebar.onKey(key('z'));
    await vi.advanceTimersByTimeAsync(0);
    expect(sidebar.state().active).toBe('zoom');
    expect(overlayCalls(shell).map(([n, a]) => (n === 'setTool' ? a[0] : n))).toEqual([
      'spotlight',
      'clearTool',
      'zoom',
    ]);

    sidebar.onKey(key('Escape'));
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls.slice(-2).map((c) => c.command)).toEqual(['set_annotation_interactive', 'cleanup_annotations']);
    expect(interactiveCalls(shell).at(-1)).toBe(false);
  });

  it('stopped while the overlay is still coming, never picks the pen nor beats', async () => {
    const { shell, sidebar } = setup();
    let show!: () => void;
    shell.handle('show_annotation_overlay', () => new Promise<null>((r) => (show = () => r(null))));
    sidebar.start();
    await vi.advanceTimersByTimeAsync(0);
    sidebar.stop();
    show();
    await vi.advanceTimersByTimeAsync(5 * HEARTBEAT_MS);
    expect(interactiveCalls(shell)).toEqual([]);
    expect(overlayCalls(shell)).toEqual([]);
    expect(shell.callsOf('raise_annotation_controls')).toHaveLength(0);
  });

  it('with the pointer away from the bar, the beats call nothing and never ask where it is', async () => {
    const { shell, sidebar, positionReads } = setup();
    sidebar.start();
    await until(() => overlayCalls(shell).filter(([n]) => n === 'updatePenAnchor').length === 1);
    await vi.advanceTimersByTimeAsync(WATCH_BEATS * HEARTBEAT_MS);
    const reads = positionReads();
    const calls = shell.calls.length;
    await vi.advanceTimersByTimeAsync(20 * HEARTBEAT_MS);
    expect(positionReads()).toBe(reads);
    // The window system keeps the bar above the overlay: an idle bar sends nothing at all.
    expect(shell.calls.length).toBe(calls);
    expect(shell.callsOf('raise_annotation_controls')).toHaveLength(0);
    // Nor does it keep a timer that wakes the page for nothing.
    expect(vi.getTimerCount()).toBe(0);
    // The pointer on the bar (where a drag starts): every beat looks again.
    sidebar.pointerOver(true);
    await vi.advanceTimersByTimeAsync(3 * HEARTBEAT_MS);
    expect(positionReads()).toBe(reads + 3);
    sidebar.stop();
  });

  it('a dragged bar hides the pen panel, then sends the new anchor once it holds still', async () => {
    const { shell, sidebar, moveTo, renders } = setup();
    sidebar.start();
    await until(() => overlayCalls(shell).filter(([n]) => n === 'updatePenAnchor').length === 1);
    // A drag needs the pointer on the bar.
    sidebar.pointerOver(true);
    const drawn = renders();
    moveTo({ x: 500, y: 100 });
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS);
    const anchors = () => overlayCalls(shell).filter(([n]) => n === 'updatePenAnchor');
    expect(anchors().at(-1)).toEqual(['updatePenAnchor', [null, null, true]]);
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS);
    const [, settled] = anchors().at(-1)!;
    expect((settled[0] as { left: number }).left).toBe(500);
    expect(settled[2]).toBe(false);
    // The heartbeat never redraws the bar.
    expect(renders()).toBe(drawn);
    sidebar.stop();
  });

  it('the shape menu toggles without changing the tool and closes on a detected move', async () => {
    const { shell, sidebar, moveTo } = setup();
    await sidebar.toggleShapeMenu();
    await sidebar.toggleShapeMenu();
    expect(overlayCalls(shell).map(([n]) => n)).toEqual(['openShapeMenu', 'closeShapeMenu']);
    expect(sidebar.state().active).toBeNull();
    expect(interactiveCalls(shell)).toEqual([true]);
    sidebar.start();
    await until(() => sidebar.state().active === 'pen');
    await sidebar.pick('pen');
    await sidebar.toggleShapeMenu();
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS);
    moveTo({ x: 1, y: 1 });
    await vi.advanceTimersByTimeAsync(HEARTBEAT_MS);
    expect(overlayCalls(shell).at(-1)?.[0]).toBe('closeShapeMenu');
    expect(sidebar.state().shapeMenuOpen).toBe(false);
    // The overlay closing its menu with nothing active gives the clicks back to the desktop.
    sidebar.functions.__sidebarShapeMenuSync(false, false);
    await vi.advanceTimersByTimeAsync(0);
    expect(interactiveCalls(shell).at(-1)).toBe(false);
    sidebar.functions.__sidebarSyncTool('rectangle');
    expect(sidebar.isHighlighted('t-rect')).toBe(true);
    sidebar.stop();
  });

  it('ending with a failing first step still closes both windows, and logs', async () => {
    const { shell, sidebar, log } = setup();
    shell.handle('set_annotation_interactive', () => {
      throw 'the back end is busy';
    });
    await sidebar.endAnnotation();
    expect(shell.callsOf('cleanup_annotations')).toHaveLength(1);
    expect(log).toHaveBeenCalledWith(expect.stringContaining('set_annotation_interactive failed'), expect.anything());

    shell.handle('cleanup_annotations', () => {
      throw 'no';
    });
    await sidebar.endAnnotation();
    expect(shell.callsOf('hide_annotation_overlay')).toHaveLength(1);
    expect(shell.callsOf('hide_annotation_sidebar')).toHaveLength(1);
    expect(log).toHaveBeenCalledWith(expect.stringContaining('hiding both windows'), expect.anything());
  });

  it('a failed overlay stops the pick and the next pick tries again', async () => {
    const { shell, sidebar } = setup();
    let fail = true;
    shell.handle('show_annotation_overlay', () => {
      if (fail) throw 'no overlay';
      return null;
    });
    await sidebar.pick('line');
    expect(sidebar.state()).toMatchObject({ active: null, overlayOk: false });
    expect(overlayCalls(shell)).toEqual([]);
    fail = false;
    await sidebar.pick('line');
    expect(sidebar.state()).toMatchObject({ active: 'line', overlayOk: true });
  });

  it('reads its rectangle and direction from the page address', () => {
    expect(readRegion('?rx=10&ry=-5&rw=200&rh=100&openDirection=up')).toEqual({
      rx: 10,
      ry: -5,
      rw: 200,
      rh: 100,
      openDirection: 'up',
    });
    expect(readRegion('?openDirection=UP&rw=x')).toEqual({ rx: 0, ry: 0, rw: 800, rh: 600, openDirection: 'down' });
  });
});
