// DOM cases of the Settings dialog, the error boundary, window dragging and the view switch.
import { useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import {
  DEFAULT_HOTKEYS,
  HOTKEY_STORAGE_KEY,
  HotkeyProvider,
  useHotkeys,
  type HotkeyEntry,
  type ShortcutRegistrar,
} from '../../src/shell/hotkeys';
import { AppOptionsProvider, createAppOptionsHolder, type AppOptionsHolder } from '../../src/shell/options';
import { SettingsDialog } from '../../src/shell/settings';
import { App, AppProviders, ErrorBoundary } from '../../src/shell/root';
import { LAUNCHER_SIZE } from '../../src/shell/modes';
import { createFakeShell } from '../../src/core/fake-shell';
import { setShellTransport } from '../../src/core/transport';
import { dispatchWindowEvent, onWindowEvent } from '../../src/core/events';
import { isDragPress } from '../../src/shell/windowDrag';
import { MediaNotificationCard, type CardActions } from '../../src/recording/mediaNotification';
import { ScrollingCaptureOverlay } from '../../src/capture/scrolling/ScrollingCaptureOverlay';
import { CanvasFallback } from '../../src/editor/view/CanvasFallback';
import { Tooltip } from '../../src/core/Tooltip';
import { useItemStore, type ItemStore } from '../../src/engine/store';
import { arrow, box, line, pen } from '../../src/engine/store/testing';
import { holdingKeys } from '../../src/editor/export';
import { expectEqual, exposeCases, test } from '../domCases';

// The bundle is React's production build, which has no `act`: let the scheduled work run instead.
async function act(run: () => Promise<unknown>): Promise<void> {
  await run();
  await new Promise((r) => setTimeout(r, 15));
}

const memory = () => {
  const data = new Map<string, string>();
  return { data, getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
};

function recordingRegistrar() {
  const log: string[] = [];
  const registrar: ShortcutRegistrar = {
    registerTable: async (table: readonly HotkeyEntry[]) =>
      void log.push(`register ${table.filter((h) => h.shortcut).length}`),
    unregisterAll: async () => void log.push('unregister-all'),
  };
  return { registrar, log };
}

let root: Root | null = null;
async function mount(node: React.ReactNode) {
  const host = document.getElementById('root')!;
  await act(async () => {
    root = createRoot(host);
    root.render(node);
  });
}
async function unmount() {
  await act(async () => root?.unmount());
  root = null;
}
/** Waits for the page's view to become `view` (a loaded machine may take a while). */
async function waitForView(view: string, ms = 10_000) {
  for (const end = Date.now() + ms; document.documentElement.dataset.view !== view;) {
    if (Date.now() > end) throw new Error(`the view stayed ${document.documentElement.dataset.view}, wanted ${view}`);
    await act(async () => new Promise((r) => setTimeout(r, 20)));
  }
}
/** The lazily loaded screens arrive a little after their view is chosen. */
async function waitForElement(selector: string, ms = 5000) {
  for (const end = Date.now() + ms; !document.querySelector(selector);) {
    if (Date.now() > end) throw new Error(`${selector} never appeared`);
    await act(async () => new Promise((r) => setTimeout(r, 20)));
  }
}
const settle = () => act(async () => new Promise((r) => setTimeout(r, 20)));
/** The whole main-window root, as the page mounts it. */
const mountApp = () =>
  mount(
    <AppProviders>
      <App />
    </AppProviders>,
  );

let settingsApi: ReturnType<typeof useHotkeys> | null = null;
function Opener({ open = true }: { open?: boolean }) {
  const api = useHotkeys();
  settingsApi = api;
  useEffect(() => {
    if (open) api.openSettings();
    // Opening once is enough.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return null;
}

async function openDialog(options: { holder?: AppOptionsHolder; showDialog?: boolean } = {}) {
  const { registrar, log } = recordingRegistrar();
  const storage = memory();
  const holder = options.holder ?? createAppOptionsHolder(memory(), null);
  await mount(
    <AppOptionsProvider holder={holder}>
      <HotkeyProvider storage={storage} registrar={registrar}>
        <Opener />
        {options.showDialog !== false && <SettingsDialog />}
      </HotkeyProvider>
    </AppOptionsProvider>,
  );
  await settle();
  return { log, storage, holder };
}

const dialog = () => document.querySelector('[role="dialog"]');
const button = (text: string) =>
  [...document.querySelectorAll('button')].find(
    (b) => b.textContent === text || b.getAttribute('aria-label') === text,
  ) as HTMLButtonElement;
const row = (label: string) => document.querySelector(`[data-hotkey-row="${label}"]`)!;
const key = (init: KeyboardEventInit) =>
  act(
    async () => void window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })),
  );
const click = (el: Element) => act(async () => void (el as HTMLElement).click());

test('opening unregisters all; the backdrop cancels and registers the unchanged table again', async () => {
  const { log } = await openDialog();
  expectEqual(log, ['register 11', 'unregister-all'], 'after opening');
  await click(dialog()!);
  expectEqual(!!dialog(), true, 'a click inside the panel keeps it open');
  await click(document.querySelector('[data-testid="settings-backdrop"]')!);
  expectEqual(!!dialog(), false, 'backdrop closes');
  expectEqual(log.at(-1), 'register 11', 'registered again');
  await unmount();
});

test('Escape while recording stops only the recording; a second Escape cancels', async () => {
  await openDialog();
  await click(row('Custom').querySelector('button')!);
  expectEqual(row('Custom').textContent?.includes('Press keys…'), true, 'recording');
  await key({ key: 'Escape', code: 'Escape' });
  expectEqual(!!dialog(), true, 'still open');
  expectEqual(row('Custom').textContent?.includes('Press keys…'), false, 'recording stopped');
  await key({ key: 'Escape', code: 'Escape' });
  expectEqual(!!dialog(), false, 'cancelled');
  await unmount();
});

test('recording a taken combination warns, and Save stores and registers the table', async () => {
  const { log, storage } = await openDialog();
  await click(row('Custom').querySelector('button')!);
  await key({ key: 'F', code: 'KeyF', ctrlKey: true, shiftKey: true });
  expectEqual(
    document.querySelector('[role="alert"]')?.textContent,
    '"Ctrl+Shift+F" is already used by "Full Shot"',
    'warning',
  );
  await click(button('Save'));
  await settle();
  expectEqual(!!dialog(), false, 'closed');
  const stored = JSON.parse(storage.data.get(HOTKEY_STORAGE_KEY)!) as { id: string; shortcut: string }[];
  expectEqual(stored[1], { id: 'custom', shortcut: 'Ctrl+Shift+F' }, 'stored row');
  expectEqual(log.at(-1), 'register 11', 'registered');
  expectEqual(settingsApi!.hotkeys[1].shortcut, 'Ctrl+Shift+F', 'current table');
  await unmount();
});

test('the dialog taken away while open counts as Cancel: shortcuts come back and it is closed', async () => {
  const { registrar, log } = recordingRegistrar();
  const tree = (showDialog: boolean) => (
    <HotkeyProvider storage={memory()} registrar={registrar}>
      <Opener />
      {showDialog && <SettingsDialog />}
    </HotkeyProvider>
  );
  await mount(tree(true));
  await settle();
  expectEqual(log, ['register 11', 'unregister-all'], 'opened');
  await act(async () => root!.render(tree(false)));
  await settle();
  expectEqual(log.at(-1), 'register 11', 'registered again');
  expectEqual(settingsApi!.isSettingsOpen, false, 'closed');
  await unmount();
});

test('the expiry field and the switches edit a working copy that Save applies', async () => {
  const holder = createAppOptionsHolder(memory(), null);
  await openDialog({ holder });
  const field = document.querySelector('input[type="number"]') as HTMLInputElement;
  const type = async (text: string) =>
    act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const seen: string[] = [];
  for (const text of ['0', '-3', '', '2.7']) {
    await type(text);
    seen.push(field.value);
  }
  expectEqual(seen, ['1', '1', '1', '2'], 'expiry values');
  await click(button('Months'));
  await click(button('Auto-copy after capture'));
  expectEqual(button('Auto-copy after capture').getAttribute('aria-checked'), 'true', 'switch state');
  expectEqual(holder.get().autoCopyAfterCapture, false, 'not applied before Save');
  expectEqual(holder.get().defaultLockExpiration, { value: 7, unit: 'days' }, 'expiry not applied before Save');
  await click(button('Save'));
  await settle();
  expectEqual(holder.get().defaultLockExpiration, { value: 2, unit: 'months' }, 'unit');
  expectEqual(holder.get().autoCopyAfterCapture, true, 'switch');
  await unmount();
});

test('"Open on startup" reaches the autostart entry on Save only', async () => {
  const writes: boolean[] = [];
  // The entry as the back end keeps it: a read after a write sees the write.
  let entry = true;
  const autostart = { isEnabled: async () => entry, setEnabled: async (on: boolean) => void writes.push((entry = on)) };
  for (const [leave, expected] of [
    ['Cancel', []],
    ['Close', []],
    ['Save', [false]],
  ] as const) {
    entry = true;
    const holder = createAppOptionsHolder(memory(), autostart);
    await openDialog({ holder });
    writes.length = 0;
    await click(button('Open on startup'));
    expectEqual(writes, [], `${leave}: nothing written while the dialog is open`);
    await click(button(leave));
    await settle();
    expectEqual(writes, [...expected], `${leave}: autostart writes`);
    expectEqual(holder.get().openOnStartup, leave !== 'Save', `${leave}: option`);
    await unmount();
  }
});

test('Reset to default replaces the working copy only until saved', async () => {
  await openDialog();
  await click(row('Full Shot').querySelector('button[aria-label="Clear shortcut"]')!);
  expectEqual(row('Full Shot').textContent?.includes('None'), true, 'cleared');
  await click(button('Reset to default'));
  expectEqual(row('Full Shot').textContent?.includes('None'), false, 'reset');
  await click(button('Cancel'));
  expectEqual(
    settingsApi!.hotkeys.map((h) => h.shortcut),
    DEFAULT_HOTKEYS.map((h) => h.shortcut),
    'unchanged',
  );
  await unmount();
});

test('a render error shows the red panel with the message and the stack', async () => {
  const original = console.error;
  console.error = () => undefined;
  const Boom = () => {
    throw new Error('kaput');
  };
  try {
    await mount(
      <ErrorBoundary>
        <Boom />
      </ErrorBoundary>,
    );
  } finally {
    console.error = original;
  }
  const panel = document.querySelector('[role="alert"]') as HTMLElement;
  expectEqual(panel.querySelectorAll('pre')[0].textContent, 'kaput', 'message');
  expectEqual(panel.querySelectorAll('pre')[1].textContent?.includes('kaput'), true, 'stack');
  expectEqual(getComputedStyle(panel).zIndex, '999999', 'on top');
  await unmount();
});

let canvasBreaks = true;
function FlakyCanvas() {
  if (canvasBreaks) throw new Error('no context');
  return <canvas id="scene" />;
}

test('a canvas that fails shows the plain screenshot and logs once, inside the app; a new capture tries it again', async () => {
  const shell = createFakeShell('main');
  setShellTransport(shell);
  const original = console.error;
  console.error = () => {};
  const view = (key: string) => (
    <ErrorBoundary>
      <div id="editor">
        <CanvasFallback dataUrl={`data:image/png;base64,${PIXEL}`} width={40} height={30} resetKey={key}>
          <FlakyCanvas />
        </CanvasFallback>
      </div>
    </ErrorBoundary>
  );
  try {
    canvasBreaks = true;
    await mount(view('cap-1'));
    expectEqual(document.querySelector('[role="alert"]'), null, 'no panel over the window');
    const img = document.querySelector('#editor img') as HTMLImageElement;
    expectEqual(
      [img?.alt, img?.style.width, img?.style.height],
      ['Captured screenshot', '40px', '30px'],
      'plain image',
    );
    for (let i = 0; i < 50 && shell.callsOf('frontend_log_error').length === 0; i++) await act(async () => undefined);
    const lines = shell.callsOf('frontend_log_error').map((c) => JSON.stringify(c.args));
    expectEqual(lines.length, 1, 'one log line');
    expectEqual(lines[0].includes('[screenshot-konva] Konva canvas crashed: no context'), true, lines[0]);
    canvasBreaks = false;
    await act(async () => root?.render(view('cap-1')));
    expectEqual(document.querySelector('#scene'), null, 'the same capture keeps the plain image');
    await act(async () => root?.render(view('cap-2')));
    expectEqual(!!document.querySelector('#scene') && !document.querySelector('#editor img'), true, 'canvas again');
  } finally {
    console.error = original;
    setShellTransport(null);
  }
  await unmount();
});

test('tooltips: one at a time, and gone when the pointer is elsewhere, the window loses focus or a press lands', async () => {
  await mount(
    <div style={{ padding: 60, display: 'flex', gap: 20 }}>
      <Tooltip text="First">
        <button id="t1">1</button>
      </Tooltip>
      <Tooltip text="Second">
        <button id="t2">2</button>
      </Tooltip>
      <div id="away" style={{ width: 50, height: 50 }} />
    </div>,
  );
  const over = (id: string) =>
    act(
      async () => void document.getElementById(id)!.dispatchEvent(new PointerEvent('pointerover', { bubbles: true })),
    );
  const bubbles = () => [...document.querySelectorAll('[role="tooltip"]')].map((b) => b.textContent);
  // The pointer went from one button to the next without a leave being told.
  await over('t1');
  await over('t2');
  expectEqual(bubbles(), ['Second'], 'one bubble');
  await act(
    async () => void document.getElementById('away')!.dispatchEvent(new PointerEvent('pointermove', { bubbles: true })),
  );
  expectEqual(bubbles(), [], 'pointer elsewhere');
  await over('t1');
  await act(async () => void window.dispatchEvent(new Event('blur')));
  expectEqual(bubbles(), [], 'window blurred (hidden for a capture)');
  await over('t2');
  await act(
    async () => void document.getElementById('t2')!.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })),
  );
  expectEqual(bubbles(), [], 'pressed');
  await unmount();
});

test('window drags start in drag areas but never on their controls', async () => {
  const host = document.getElementById('root')!;
  host.innerHTML =
    '<div data-drag-region id="pill"><span id="gap"></span><button id="b"><svg id="icon"></svg></button></div><div id="out"></div><div data-drag-region><main data-no-drag><i id="canvas"></i></main></div>';
  const at = (id: string, button = 0) => isDragPress(document.getElementById(id), button);
  expectEqual(
    [at('pill'), at('gap'), at('b'), at('icon'), at('out'), at('canvas'), at('gap', 2)],
    [true, true, false, false, false, false, false],
    'drag table',
  );
  host.innerHTML = '';
});

const PIXEL = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

test('the whole root under a fake shell: launch action after listeners, whiteboard toggle, selection over the editor', async () => {
  const shell = createFakeShell('main');
  const calls: string[] = [];
  const ok = (name: string) => shell.handle(name, () => void calls.push(name));
  [
    'reset_capture_state',
    'reset_window_state',
    'maximize_to_work_area',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|unregister',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
  ].forEach(ok);
  for (const op of [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ])
    ok(`plugin:window|${op}`);
  // The pending launch action: the back end raises its trigger the moment it is asked.
  shell.handle('dispatch_pending_taskbar_action', () => {
    calls.push('dispatch_pending_taskbar_action');
    shell.deliver('trigger-whiteboard-toggle', {});
  });
  setShellTransport(shell);
  try {
    await mountApp();
    await settle();
    await act(async () => new Promise((r) => setTimeout(r, 400)));
    expectEqual(calls.filter((c) => c === 'dispatch_pending_taskbar_action').length, 1, 'asked once');
    expectEqual(document.documentElement.dataset.view, 'whiteboard', 'the launch action was heard');
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await act(async () => new Promise((r) => setTimeout(r, 300)));
    expectEqual(document.documentElement.dataset.view, 'compact', 'back on the launcher');
    expectEqual(!!document.querySelector('[data-testid="launcher-pill"]'), true, 'the pill shows');
    await act(async () => shell.deliver('start-region-selection', { data: PIXEL, width: 1, height: 1 }));
    expectEqual(document.documentElement.dataset.view, 'selection-overlay', 'selecting');
    await waitForElement('[data-testid="selection-overlay"]');
    expectEqual(
      [
        !!document.querySelector('[data-testid="selection-overlay"]'),
        !!document.querySelector('[data-testid="launcher-pill"]'),
      ],
      [true, false],
      'from the launcher only the overlay',
    );
    await act(async () => shell.deliver('region-capture-complete', { data: PIXEL, width: 1, height: 1 }));
    await act(async () => new Promise((r) => setTimeout(r, 1200)));
    expectEqual(document.documentElement.dataset.view, 'editor', 'the capture opened the editor');
    await act(async () => shell.deliver('start-region-selection', { data: PIXEL, width: 1, height: 1 }));
    await waitForElement('[data-testid="selection-overlay"]');
    // The editor's code is a chunk of its own: on a loaded machine it may arrive after the overlay's.
    // While the selection runs the editor is capturing, so its frame stays without the last image.
    await waitForElement('main', 60000);
    expectEqual(
      [!!document.querySelector('[data-testid="selection-overlay"]'), !!document.querySelector('main')],
      [true, true],
      'from the editor the editor stays under the overlay',
    );
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

test('the window first shows where the launcher put it, after its size and centring were answered', async () => {
  const shell = createFakeShell('main');
  const order: string[] = [];
  for (const name of [
    'reset_capture_state',
    'reset_window_state',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
    'dispatch_pending_taskbar_action',
  ])
    shell.handle(name, () => undefined);
  for (const op of ['show', 'set_size', 'set_min_size', 'set_resizable', 'set_decorations'])
    shell.handle(`plugin:window|${op}`, () => void order.push(op));
  // A window manager slow to place the window: the centring is answered late.
  shell.handle(
    'plugin:window|center',
    () => new Promise<void>((r) => setTimeout(() => (order.push('center'), r()), 150)),
  );
  setShellTransport(shell);
  try {
    await mountApp();
    for (const end = Date.now() + 10_000; !order.includes('show');) {
      if (Date.now() > end) throw new Error(`the window was never shown: ${order.join(', ')}`);
      await settle();
    }
    expectEqual(
      order,
      ['set_size', 'set_min_size', 'set_resizable', 'set_decorations', 'center', 'show'],
      'shown last',
    );
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

test('pending GIF and video picks: shown first, cleared by their own cancel and by one from elsewhere', async () => {
  const shell = createFakeShell('main');
  setShellTransport(shell);
  const cancelled: string[] = [];
  const stopNoting = onWindowEvent('gif-region-cancelled', () => cancelled.push('gif-region-cancelled'));
  try {
    await mountApp();
    await settle();
    await act(async () => dispatchWindowEvent('start-gif-region-selection', { data: PIXEL, width: 1, height: 1 }));
    await waitForView('gif-selection');
    await waitForElement('[data-testid="selection-overlay"]');
    await key({ key: 'Escape', code: 'Escape' });
    expectEqual(
      [document.documentElement.dataset.view, cancelled],
      ['compact', ['gif-region-cancelled']],
      'own cancel',
    );
    await act(async () => dispatchWindowEvent('start-video-region-selection', { data: PIXEL, width: 1, height: 1 }));
    await waitForView('video-selection');
    await act(async () => dispatchWindowEvent('video-region-cancelled'));
    expectEqual(document.documentElement.dataset.view, 'compact', 'cancelled elsewhere');
    await unmount();
  } finally {
    stopNoting();
    setShellTransport(null);
  }
});

test("the launcher's notice stands above its pill, clear of every button", async () => {
  const shell = createFakeShell('main');
  for (const name of [
    'reset_capture_state',
    'reset_window_state',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
    'frontend_log_error',
    'dispatch_pending_taskbar_action',
  ])
    shell.handle(name, () => undefined);
  for (const op of [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ])
    shell.handle(`plugin:window|${op}`, () => undefined);
  // A readable project of a format no reader knows: the launcher says so in a notice.
  const packed = new Uint8Array(
    await new Response(
      new Blob(['{"format":"other"}']).stream().pipeThrough(new CompressionStream('gzip')),
    ).arrayBuffer(),
  );
  shell.handle('plugin:dialog|open', () => '/tmp/other.halvorne');
  shell.handle('plugin:fs|read_file', () => btoa(String.fromCharCode(...packed)));
  setShellTransport(shell);
  try {
    await mountApp();
    await settle();
    await click(button('Upload'));
    let notice: HTMLElement | null = null;
    for (let i = 0; i < 200 && !notice; i++) {
      await act(async () => new Promise((r) => setTimeout(r, 20)));
      notice = document.querySelector('[role="status"]');
    }
    expectEqual(notice?.textContent, 'Unrecognized file format.', 'the notice');
    const box = notice!.getBoundingClientRect();
    const pill = document.querySelector('[data-testid="launcher-pill"]')!.getBoundingClientRect();
    expectEqual(box.bottom <= pill.top, true, `notice ${JSON.stringify(box)} above the pill ${JSON.stringify(pill)}`);
    // Measured from the bottom edge, where the pill stands: inside a window of the launcher's height.
    expectEqual(
      innerHeight - box.top <= LAUNCHER_SIZE.height,
      true,
      `notice ${JSON.stringify(box)} within ${LAUNCHER_SIZE.height} px of the bottom of ${innerHeight}`,
    );
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

function cardActions() {
  const log: string[] = [];
  const actions: CardActions = {
    desktopDir: async () => '/home/u/Desktop/',
    downloadDir: async () => '/home/u/Downloads',
    copyFile: async (from, to) => void log.push(`copy ${from} ${to}`),
    readFile: async () => Uint8Array.from(atob(PIXEL), (c) => c.charCodeAt(0)),
    removeFile: async (p) => void log.push(`remove ${p}`),
    writeClipboardImage: async (b) => void log.push(`clipboard ${b.length}`),
    showInFolder: async (p) => {
      log.push(`reveal ${p}`);
      throw 'no file manager';
    },
    emit: async (event, ...payload) => void log.push(`emit ${event} ${JSON.stringify(payload[0] ?? null)}`),
    now: () => 77,
  };
  return { log, actions };
}

const cardButton = (label: string) =>
  [...document.querySelectorAll('[data-testid="media-card"] button, [data-testid="media-card"] [role="button"]')].find(
    (b) => b.textContent === label || b.getAttribute('aria-label') === label,
  ) as HTMLElement;

test('the screenshot card: save, copy, then Delete removes the file, tells the editor and closes', async () => {
  const { log, actions } = cardActions();
  let dismissed = 0;
  const props = {
    filePath: '/tmp/screenshot_1.png',
    fileSize: 2048,
    durationMs: 0,
    frameCount: null,
    autoSaved: false,
  };
  await mount(<MediaNotificationCard type="screenshot" {...props} actions={actions} onDismiss={() => dismissed++} />);
  await settle();
  expectEqual(
    ['Save to Desktop', 'Downloads', 'Copy', 'Delete', 'Click to Edit'].map((l) => !!cardButton(l)),
    [true, true, true, true, true],
    'the buttons',
  );
  await click(cardButton('Save to Desktop'));
  await settle();
  expectEqual(log, ['copy /tmp/screenshot_1.png /home/u/Desktop/recording_77.png'], 'saved');
  expectEqual(document.querySelector('[role="status"]')?.textContent, 'Saved to Desktop!', 'the outcome');
  expectEqual(cardButton('Copy'), undefined, 'the buttons give way to the outcome');
  await act(async () => new Promise((r) => setTimeout(r, 1900)));
  await click(cardButton('Copy'));
  await settle();
  expectEqual(log.at(-1), `clipboard ${atob(PIXEL).length}`, 'copied the file');
  await act(async () => new Promise((r) => setTimeout(r, 1900)));
  await click(cardButton('Delete'));
  await act(async () => new Promise((r) => setTimeout(r, 400)));
  expectEqual(log.slice(-2), ['remove /tmp/screenshot_1.png', 'emit delete-screenshot-editor {"path":"/tmp/screenshot_1.png"}'], 'deleted');
  expectEqual(dismissed, 1, 'dismissed after the exit');
  await unmount();
});

test("each card's shadow ends inside its window", async () => {
  const { actions } = cardActions();
  // The card window's size in CSS pixels, as the back end makes it: 300 wide, 288 high for a
  // screenshot and 212 for the others. The card is placed against the window's bottom-left corner.
  for (const [type, height] of [
    ['screenshot', 288],
    ['video', 212],
    ['gif', 212],
    ['audio', 212],
  ] as const) {
    await mount(
      <MediaNotificationCard
        type={type}
        filePath={type === 'screenshot' ? '/tmp/s.png' : '/tmp/a.mp4'}
        fileSize={2048}
        durationMs={65000}
        frameCount={type === 'gif' ? 40 : null}
        autoSaved={type === 'audio'}
        actions={actions}
        onDismiss={() => undefined}
      />,
    );
    // Past the card's entrance, whose spring overshoots its place.
    await act(async () => new Promise((r) => setTimeout(r, 700)));
    const card = document.querySelector('[data-testid="media-card"]') as HTMLElement;
    const r = card.getBoundingClientRect();
    const shadows = getComputedStyle(card)
      .boxShadow.split(/,(?![^(]*\))/)
      .map((one) => (one.match(/-?[\d.]+px/g) ?? []).map(Number.parseFloat));
    const windowTop = window.innerHeight - height;
    const room = shadows.map(([x = 0, y = 0, blur = 0, spread = 0]) => ({
      left: r.left + x - spread - blur,
      right: 300 - (r.right + x + spread + blur),
      top: r.top + y - spread - blur - windowTop,
      bottom: window.innerHeight - (r.bottom + y + spread + blur),
    }));
    const short = room.flatMap((e) => Object.entries(e).filter(([, v]) => v < 0));
    expectEqual(short, [], `${type}: the shadow passes the window's edge (card ${Math.round(r.height)} high)`);
    await unmount();
  }
});

test('a GIF card shows its frames; a failed reveal says so; the preview of a screenshot opens the editor', async () => {
  const { log, actions } = cardActions();
  await mount(
    <MediaNotificationCard
      type="gif"
      filePath="/tmp/a.gif"
      fileSize={1048576}
      durationMs={65000}
      frameCount={40}
      autoSaved={false}
      actions={actions}
      onDismiss={() => undefined}
    />,
  );
  await settle();
  expectEqual(
    document
      .querySelector('[data-testid="media-card"]')!
      .textContent!.includes('GIF Recorded1m 5s · 1.0 MB · 40 frames'),
    true,
    'title and line',
  );
  await click(cardButton('Show in Folder'));
  await settle();
  expectEqual(
    [log.at(-1), document.querySelector('[role="status"]')?.textContent],
    ['reveal /tmp/a.gif', 'Could not open folder'],
    'the failed reveal',
  );
  await unmount();
  let dismissed = 0;
  await mount(
    <MediaNotificationCard
      type="screenshot"
      filePath="/tmp/s.png"
      fileSize={10}
      durationMs={0}
      frameCount={null}
      autoSaved={false}
      actions={actions}
      onDismiss={() => dismissed++}
    />,
  );
  await settle();
  await click(cardButton('Click to Edit'));
  await act(async () => new Promise((r) => setTimeout(r, 400)));
  expectEqual(
    [log.at(-1), dismissed],
    ['emit open-screenshot-in-editor {"path":"/tmp/s.png"}', 1],
    'opened in the editor',
  );
  await unmount();
});

function scrollingScreen(fail: string) {
  const log: string[] = [];
  let settleCapture: ((e: string) => void) | null = null;
  const commands = {
    getOpenWindows: async () => [
      { hwnd: 7, title: 'Docs - Google Chrome', process_name: 'chrome', width: 1200, height: 800, tab_index: 0 },
      { hwnd: 7, title: 'Mail - Google Chrome', process_name: 'chrome', width: 1200, height: 800, tab_index: 1 },
      { hwnd: 9, title: 'notes.txt', process_name: 'gedit', width: 640, height: 480, tab_index: null },
    ],
    startScrollingCapture: (a: { hwnd: number; tabIndex?: number | null }) => {
      log.push(`start ${a.hwnd} ${a.tabIndex}`);
      return new Promise<never>((_, reject) => (settleCapture = reject));
    },
    cancelScrollingCapture: async () => {
      log.push('cancel');
      settleCapture?.(fail);
    },
  };
  const win = {
    hide: async () => void log.push('hide'),
    show: async () => void log.push('show'),
    setFocus: async () => undefined,
  };
  return { log, commands, win, fail: (e: string) => settleCapture?.(e) };
}

test('the scrolling-capture screen: tabs are rows of their own; a cancel ends on the launcher, a failure returns to the picker', async () => {
  const shell = createFakeShell('main');
  setShellTransport(shell);
  const s = scrollingScreen('Scrolling capture cancelled');
  let ended = 0;
  await mount(
    <ScrollingCaptureOverlay
      completeScrollCapture={async () => undefined}
      endScrollCapture={() => ended++}
      commands={s.commands}
      window={s.win}
      wait={async () => undefined}
    />,
  );
  await waitForElement('[data-window-row]');
  const rows = [...document.querySelectorAll('[data-window-row]')].map((r) => r.textContent);
  expectEqual(rows, ['DocsChrome · 1200×800', 'MailChrome · 1200×800', 'notes.txtgedit · 640×480'], 'the rows');
  await click(document.querySelectorAll('[data-window-row]')[1]);
  await settle();
  expectEqual(s.log, ['hide', 'start 7 1'], 'the second tab is captured');
  await click(button('Cancel'));
  await settle();
  expectEqual([s.log.slice(-2), ended], [['cancel', 'show'], 1], 'cancelled to the launcher');
  await unmount();

  const f = scrollingScreen('Invalid window handle');
  await mount(
    <ScrollingCaptureOverlay
      completeScrollCapture={async () => undefined}
      endScrollCapture={() => ended++}
      commands={f.commands}
      window={f.win}
      wait={async () => undefined}
    />,
  );
  await waitForElement('[data-window-row]');
  await click(document.querySelectorAll('[data-window-row]')[2]);
  await settle();
  await act(async () => f.fail('Invalid window handle'));
  await waitForElement('[role="alert"]');
  expectEqual(
    [
      document.querySelector('[role="alert"]')!.textContent,
      document.querySelectorAll('[data-window-row]').length,
      ended,
    ],
    ['Invalid window handle', 3, 1],
    'back on the picker',
  );
  await unmount();
  setShellTransport(null);
});

test('the whiteboard under a fake shell: the Effects button opens its menu, Escape closes the Capture menu', async () => {
  const shell = createFakeShell('main');
  for (const name of [
    'reset_capture_state',
    'reset_window_state',
    'maximize_to_work_area',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
    'dispatch_pending_taskbar_action',
  ])
    shell.handle(name, () => undefined);
  for (const op of [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ])
    shell.handle(`plugin:window|${op}`, () => undefined);
  setShellTransport(shell);
  try {
    await mountApp();
    await settle();
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await waitForView('whiteboard');
    await waitForElement('[data-testid="whiteboard-toolbar"] [aria-label="Effects"]', 60000);
    const rows = () =>
      ['Blur', 'Pixelate', 'Redact'].filter((label) =>
        [...document.querySelectorAll('button, [role="menuitem"]')].some((b) =>
          b.textContent?.trim().startsWith(label),
        ),
      );
    expectEqual(rows(), [], 'no effect rows before the click');
    await click(document.querySelector('[aria-label="Effects"]')!);
    await settle();
    await act(async () => new Promise((r) => setTimeout(r, 200)));
    expectEqual(rows(), ['Blur', 'Pixelate', 'Redact'], 'the effects menu after the click');
    await click(document.querySelector('[aria-label="Effects"]')!);
    expectEqual(rows(), [], 'a second click closes it');

    const captureButton = document.querySelector('[data-testid="whiteboard-header"] [aria-haspopup="menu"]')!;
    await click(captureButton);
    expectEqual(
      !!document.querySelector('[data-testid="whiteboard-header"] [role="menu"]'),
      true,
      'the Capture menu opens',
    );
    await key({ key: 'Escape', code: 'Escape' });
    expectEqual(!!document.querySelector('[data-testid="whiteboard-header"] [role="menu"]'), false, 'Escape closes it');
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

let rootStores: { editor: ItemStore; whiteboard: ItemStore } | null = null;
function StoreBridge() {
  const editor = useItemStore('editor');
  const whiteboard = useItemStore('whiteboard');
  rootStores = { editor, whiteboard };
  return null;
}

test('editor to whiteboard and back under a fake shell keeps every kind the editor holds, spotlights and insets too', async () => {
  const shell = createFakeShell('main');
  for (const name of [
    'reset_capture_state',
    'reset_window_state',
    'maximize_to_work_area',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
    'dispatch_pending_taskbar_action',
  ])
    shell.handle(name, () => undefined);
  for (const op of [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ])
    shell.handle(`plugin:window|${op}`, () => undefined);
  setShellTransport(shell);
  try {
    await mount(
      <AppProviders>
        <StoreBridge />
        <App />
      </AppProviders>,
    );
    await settle();
    await act(async () => shell.deliver('region-capture-complete', { data: PIXEL, width: 1, height: 1 }));
    await waitForView('editor');
    await waitForElement('main img', 60000);
    await act(async () => new Promise((r) => setTimeout(r, 300)));
    const editor = rootStores!.editor;
    await act(async () => {
      editor.addShape(box(0, 0, 1, 1));
      editor.addPenStroke(pen());
      editor.addLineStroke(line());
      editor.addArrowStroke(arrow());
      editor.addSpotlight({ id: 'sp-1', x: 0, y: 0, width: 1, height: 1, shape: 'rectangle', dimOpacity: 60 });
      editor.addZoom({
        id: 'z-1',
        sourceRect: { x: 0, y: 0, width: 1, height: 1 },
        displayRect: { x: 0, y: 0, width: 2, height: 2 },
        bitmap: null,
      });
    });
    const kinds = () => {
      const st = editor.getState();
      return [
        st.shapes.length,
        st.penStrokes.length,
        st.lineStrokes.length,
        st.arrowStrokes.length,
        st.spotlights.length,
        st.zooms.length,
      ];
    };
    expectEqual(kinds(), [1, 1, 1, 1, 1, 1], 'in the editor');
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await waitForView('whiteboard');
    await act(async () => new Promise((r) => setTimeout(r, 400)));
    // The capture and its four items are on the board.
    expectEqual(rootStores!.whiteboard.getState().whiteboardImages.length, 1, 'the capture on the board');
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await waitForView('editor');
    await waitForElement('main img', 60000);
    await act(async () => new Promise((r) => setTimeout(r, 400)));
    expectEqual(kinds(), [1, 1, 1, 1, 1, 1], 'back in the editor');
    // Entering the board again with the same capture pastes nothing more.
    const onBoard = rootStores!.whiteboard.getState;
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await waitForView('whiteboard');
    await act(async () => new Promise((r) => setTimeout(r, 400)));
    expectEqual([onBoard().whiteboardImages.length, onBoard().shapes.length], [1, 1], 'the board as it was');
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

test('keys typed while an export renders or its dialog is up reach no handler; afterwards they do again', async () => {
  const reached: string[] = [];
  const toolKeys = (e: KeyboardEvent) => reached.push(`${e.ctrlKey ? 'Ctrl+' : ''}${e.key}`);
  document.addEventListener('keydown', toolKeys);
  window.addEventListener('keydown', toolKeys);
  const press = (key: string, ctrlKey = false) =>
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true }));
  try {
    let finish = () => {};
    const exporting = holdingKeys(() => new Promise<void>((resolve) => (finish = resolve)));
    const refused = [press('a', true), press('Backspace')];
    finish();
    await exporting;
    expectEqual(reached, [], 'keys during the export');
    expectEqual(refused, [false, false], 'their default actions were prevented');
    press('Backspace');
    expectEqual(reached, ['Backspace', 'Backspace'], 'a key after the export');
  } finally {
    document.removeEventListener('keydown', toolKeys);
    window.removeEventListener('keydown', toolKeys);
  }
});

exposeCases(unmount);

test('"Watermark Off" switches the watermark off with a blank text too; the copy then carries none', async () => {
  const shell = createFakeShell('main');
  for (const name of [
    'reset_capture_state',
    'reset_window_state',
    'maximize_to_work_area',
    'plugin:global-shortcut|unregister_all',
    'plugin:global-shortcut|register',
    'is_autostart_enabled',
    'frontend_log_info',
    'dispatch_pending_taskbar_action',
    'show_media_notification_window',
    'plugin:path|resolve_directory',
    'plugin:path|join',
    'plugin:fs|write_file',
  ])
    shell.handle(name, () => undefined);
  for (const op of [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ])
    shell.handle(`plugin:window|${op}`, () => undefined);
  const copies: Uint8Array[] = [];
  shell.handle('plugin:clipboard-manager|write_image', (body: unknown) => void copies.push(body as Uint8Array));
  setShellTransport(shell);
  localStorage.removeItem('vantorel-watermark-settings');
  // A plain grey capture: any pixel of another colour in a copy is the watermark's.
  const grey = document.createElement('canvas');
  grey.width = 240;
  grey.height = 160;
  const g = grey.getContext('2d')!;
  g.fillStyle = '#808080';
  g.fillRect(0, 0, 240, 160);
  const data = grey.toDataURL('image/png').split(',')[1];
  /** The pixels of the newest copy that are not the capture's grey. */
  const marked = async () => {
    const bitmap = await createImageBitmap(new Blob([copies.at(-1)! as BlobPart], { type: 'image/png' }));
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const ctx = c.getContext('2d')!;
    ctx.drawImage(bitmap, 0, 0);
    const d = ctx.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (d[i] !== 128 || d[i + 1] !== 128 || d[i + 2] !== 128 || d[i + 3] !== 255) n++;
    return n;
  };
  const copy = async () => {
    const before = copies.length;
    await click(document.querySelector('[data-testid="editor-copy"]')!);
    for (const end = Date.now() + 10_000; copies.length === before;) {
      if (Date.now() > end) throw new Error('nothing was copied');
      await settle();
    }
    return marked();
  };
  const on = () => document.querySelector('button[aria-label="Stamp"]') as HTMLButtonElement;
  const off = () => document.querySelector('button[aria-label="No stamp"]') as HTMLButtonElement;
  /** Which of the pair shows pressed: to assistive technology and to the eye (a white face). */
  const toggle = () => {
    const white = (b: HTMLButtonElement) => getComputedStyle(b).backgroundColor === 'rgb(255, 255, 255)';
    return {
      on: [on().getAttribute('aria-pressed'), white(on())],
      off: [off().getAttribute('aria-pressed'), white(off())],
    };
  };
  const showsOn = { on: ['true', true], off: ['false', false] };
  const showsOff = { on: ['false', false], off: ['true', true] };
  /** The watermark dialog: the text typed in, then "Apply". */
  const applyText = async (text: string) => {
    await click(document.querySelector('button[aria-label="Watermark"]')!);
    await waitForElement('[aria-label="Watermark Customization"] input[placeholder="Enter watermark text"]');
    const field = document.querySelector('input[placeholder="Enter watermark text"]') as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await click(button('Apply'));
    await settle();
  };
  try {
    await mountApp();
    await settle();
    await act(async () => shell.deliver('region-capture-complete', { data, width: 240, height: 160 }));
    await waitForView('editor');
    await waitForElement('button[aria-label="No stamp"]', 60000);
    expectEqual(toggle(), showsOff, 'a new capture starts without the watermark');
    expectEqual(await copy(), 0, 'the plain copy');

    await applyText('STAMP');
    expectEqual(toggle(), showsOn, 'applied with a text');
    const stamped = await copy();
    if (stamped === 0) throw new Error('the applied watermark left no mark on the copy');

    // The text emptied while the watermark is on: "Apply" keeps it on, and "Off" must still work.
    await applyText('   ');
    expectEqual(toggle(), showsOn, 'applied with a blank text');
    await click(off());
    expectEqual(toggle(), showsOff, '"Watermark Off" with a blank text');
    expectEqual(await copy(), 0, 'the copy once it is off');
    // On with a blank text changes nothing.
    await click(on());
    expectEqual(toggle(), showsOff, '"Watermark On" with a blank text');

    // With a text again it comes back, and goes again.
    await applyText('STAMP');
    expectEqual(toggle(), showsOn, 'applied again');
    if ((await copy()) === 0) throw new Error('the watermark applied again left no mark');
    await click(off());
    expectEqual([toggle(), await copy()], [showsOff, 0], 'off again');
    await unmount();
  } finally {
    localStorage.removeItem('vantorel-watermark-settings');
    setShellTransport(null);
  }
});
