// DOM cases of the Settings dialog, the error boundary, window dragging and the view switch.
import { useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { DEFAULT_HOTKEYS, HOTKEY_STORAGE_KEY, HotkeyProvider, useHotkeys, type HotkeyEntry, type ShortcutRegistrar } from '../../src/shell/hotkeys';
import { AppOptionsProvider, createAppOptionsHolder, type AppOptionsHolder } from '../../src/shell/options';
import { SettingsDialog } from '../../src/shell/settings';
import { App, AppProviders, ErrorBoundary } from '../../src/shell/root';
import { createFakeShell } from '../../src/core/fake-shell';
import { setShellTransport } from '../../src/core/transport';
import { isDragPress } from '../../src/shell/windowDrag';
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
    registerTable: async (table: readonly HotkeyEntry[]) => void log.push(`register ${table.filter((h) => h.shortcut).length}`),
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
const settle = () => act(async () => new Promise((r) => setTimeout(r, 20)));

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
const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === text || b.getAttribute('aria-label') === text) as HTMLButtonElement;
const row = (label: string) => document.querySelector(`[data-hotkey-row="${label}"]`)!;
const key = (init: KeyboardEventInit) => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init })));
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
  expectEqual(document.querySelector('[role="alert"]')?.textContent, '"Ctrl+Shift+F" is already used by "Full Shot"', 'warning');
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

test('the expiry field and the switches write through updateSettings', async () => {
  const holder = createAppOptionsHolder(memory(), null);
  await openDialog({ holder });
  const field = document.querySelector('input[type="number"]') as HTMLInputElement;
  const type = async (text: string) =>
    act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const seen: number[] = [];
  for (const text of ['0', '-3', '', '2.7']) {
    await type(text);
    seen.push(holder.get().defaultLockExpiration.value);
  }
  expectEqual(seen, [1, 1, 1, 2], 'expiry values');
  await click(button('Months'));
  expectEqual(holder.get().defaultLockExpiration, { value: 2, unit: 'months' }, 'unit');
  await click(button('Auto-copy after capture'));
  expectEqual(holder.get().autoCopyAfterCapture, true, 'switch');
  expectEqual(button('Auto-copy after capture').getAttribute('aria-checked'), 'true', 'switch state');
  await unmount();
});

test('Reset to default replaces the working copy only until saved', async () => {
  await openDialog();
  await click(row('Full Shot').querySelector('button[aria-label="Clear shortcut"]')!);
  expectEqual(row('Full Shot').textContent?.includes('None'), true, 'cleared');
  await click(button('Reset to default'));
  expectEqual(row('Full Shot').textContent?.includes('None'), false, 'reset');
  await click(button('Cancel'));
  expectEqual(settingsApi!.hotkeys.map((h) => h.shortcut), DEFAULT_HOTKEYS.map((h) => h.shortcut), 'unchanged');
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

test('window drags start in drag areas but never on their controls', async () => {
  const host = document.getElementById('root')!;
  host.innerHTML = '<div data-drag-region id="pill"><span id="gap"></span><button id="b"><svg id="icon"></svg></button></div><div id="out"></div><div data-drag-region><main data-no-drag><i id="canvas"></i></main></div>';
  const at = (id: string, button = 0) => isDragPress(document.getElementById(id), button);
  expectEqual([at('pill'), at('gap'), at('b'), at('icon'), at('out'), at('canvas'), at('gap', 2)], [true, true, false, false, false, false, false], 'drag table');
  host.innerHTML = '';
});

const PIXEL = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

test('the whole root under a fake shell: launch action after listeners, whiteboard toggle, selection over the editor', async () => {
  const shell = createFakeShell('main');
  const calls: string[] = [];
  const ok = (name: string) => shell.handle(name, () => void calls.push(name));
  ['reset_capture_state', 'reset_window_state', 'maximize_to_work_area', 'plugin:global-shortcut|unregister_all', 'plugin:global-shortcut|unregister', 'plugin:global-shortcut|register', 'is_autostart_enabled', 'frontend_log_info'].forEach(ok);
  for (const op of ['show', 'hide', 'set_focus', 'unmaximize', 'set_size', 'set_min_size', 'center', 'set_resizable', 'set_decorations', 'set_always_on_top']) ok(`plugin:window|${op}`);
  // The pending launch action: the back end raises its trigger the moment it is asked.
  shell.handle('dispatch_pending_taskbar_action', () => {
    calls.push('dispatch_pending_taskbar_action');
    shell.deliver('trigger-whiteboard-toggle', {});
  });
  setShellTransport(shell);
  try {
    await mount(
      <AppProviders>
        <App />
      </AppProviders>,
    );
    await settle();
    await act(async () => new Promise((r) => setTimeout(r, 400)));
    expectEqual(calls.filter((c) => c === 'dispatch_pending_taskbar_action').length, 1, 'asked once');
    expectEqual(document.documentElement.dataset.view, 'whiteboard', 'the launch action was heard');
    await act(async () => shell.deliver('trigger-whiteboard-toggle', {}));
    await act(async () => new Promise((r) => setTimeout(r, 300)));
    expectEqual(document.documentElement.dataset.view, 'compact', 'back on the launcher');
    expectEqual(!!document.querySelector('[data-testid="launcher-pill"]'), true, 'the pill shows');
    await act(async () => shell.deliver('start-region-selection', { data: 'iVBORw0KGgo=', width: 4, height: 4 }));
    expectEqual(document.documentElement.dataset.view, 'selection-overlay', 'selecting');
    expectEqual([!!document.querySelector('[data-testid="selection-overlay"]'), !!document.querySelector('[data-testid="launcher-pill"]')], [true, false], 'from the launcher only the overlay');
    await act(async () => shell.deliver('region-capture-complete', { data: PIXEL, width: 1, height: 1 }));
    await act(async () => new Promise((r) => setTimeout(r, 1200)));
    expectEqual(document.documentElement.dataset.view, 'editor', 'the capture opened the editor');
    await act(async () => shell.deliver('start-region-selection', { data: PIXEL, width: 1, height: 1 }));
    await act(async () => new Promise((r) => setTimeout(r, 100)));
    expectEqual([!!document.querySelector('[data-testid="selection-overlay"]'), !!document.querySelector('main img')], [true, true], 'from the editor the editor stays under the overlay');
    await unmount();
  } finally {
    setShellTransport(null);
  }
});

test('pending GIF and video picks: shown first, cleared by their own cancel and by one from elsewhere', async () => {
  const shell = createFakeShell('main');
  setShellTransport(shell);
  const cancelled: string[] = [];
  const note = (e: Event) => cancelled.push(e.type);
  window.addEventListener('gif-region-cancelled', note);
  try {
    await mount(
      <AppProviders>
        <App />
      </AppProviders>,
    );
    await settle();
    await act(async () => void window.dispatchEvent(new CustomEvent('start-gif-region-selection', { detail: { data: PIXEL, width: 1, height: 1 } })));
    expectEqual(document.documentElement.dataset.view, 'gif-selection', 'gif pick shown');
    await key({ key: 'Escape', code: 'Escape' });
    expectEqual([document.documentElement.dataset.view, cancelled], ['compact', ['gif-region-cancelled']], 'own cancel');
    await act(async () => void window.dispatchEvent(new CustomEvent('start-video-region-selection', { detail: { data: PIXEL, width: 1, height: 1 } })));
    expectEqual(document.documentElement.dataset.view, 'video-selection', 'video pick shown');
    await act(async () => void window.dispatchEvent(new CustomEvent('video-region-cancelled')));
    expectEqual(document.documentElement.dataset.view, 'compact', 'cancelled elsewhere');
    await unmount();
  } finally {
    window.removeEventListener('gif-region-cancelled', note);
    setShellTransport(null);
  }
});

exposeCases(unmount);
