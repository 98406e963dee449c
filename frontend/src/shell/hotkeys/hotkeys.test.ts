import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from '../../core/fake-shell';
import { SHORTCUT_EVENT } from '../../core/plugins/globalShortcut';
import { setShellTransport } from '../../core/transport';
import { shellShortcutPort } from './HotkeyContext';
import { formatShortcut, type KeyPress } from './formatShortcut';
import { keyCaps } from './ShortcutKeys';
import { openEditor, recordPress, toggleRecording } from './recorder';
import { createShortcutRegistrar, type ShortcutPort } from './registrar';
import { DEFAULT_HOTKEYS, HOTKEY_STORAGE_KEY, loadHotkeys, saveHotkeys, type KeyValueStorage } from './table';

const press = (code: string, mods: string, key = code.replace(/^Key|^Digit/, '')): KeyPress => ({
  key,
  code,
  ctrlKey: mods.includes('c'),
  metaKey: mods.includes('m'),
  shiftKey: mods.includes('s'),
  altKey: mods.includes('a'),
});

const memory = (text?: string): KeyValueStorage & { data: Map<string, string> } => {
  const data = new Map<string, string>(text === undefined ? [] : [[HOTKEY_STORAGE_KEY, text]]);
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
};

afterEach(() => {
  vi.restoreAllMocks();
  setShellTransport(null);
});

describe('formatShortcut', () => {
  it.each([
    ['KeyF', 'cs', 'Ctrl+Shift+F'],
    ['Digit1', 's', 'Shift+1'],
    ['KeyK', 'm', 'Ctrl+K'],
    ['Numpad5', 'c', 'Ctrl+Num5'],
    ['ArrowUp', 'ca', 'Ctrl+Alt+Up'],
    ['Backquote', 'c', 'Ctrl+`'],
    ['Backslash', 'c', 'Ctrl+\\'],
    ['F12', 'a', 'Alt+F12'],
    ['Quote', 'cs', "Ctrl+Shift+'"],
    ['IntlRo', 'c', 'Ctrl+RO'],
    ['KeyA', '', null],
  ])('%s with modifiers "%s" gives %s', (code, mods, expected) => {
    expect(formatShortcut(press(code, mods, code === 'IntlRo' ? 'ro' : undefined))).toBe(expected);
  });

  it.each(['Control', 'Shift', 'Alt', 'Meta'])('%s pressed alone gives nothing', (key) => {
    expect(formatShortcut({ ...press('ControlLeft', 'cs'), key })).toBeNull();
  });
});

describe('loading and saving the table', () => {
  it('takes stored shortcuts by id, keeps defaults for missing rows and drops unknown ids', () => {
    const table = loadHotkeys(
      memory(
        JSON.stringify([
          { id: 'fullshot', shortcut: '' },
          { id: 'custom', shortcut: 'Alt+X' },
          { id: 'gone', shortcut: 'Ctrl+Q' },
        ]),
      ),
    );
    expect(table.map((h) => h.id)).toEqual(DEFAULT_HOTKEYS.map((h) => h.id));
    expect(table[0].shortcut).toBe('');
    expect(table[1]).toMatchObject({ shortcut: 'Alt+X', label: 'Custom', eventName: 'trigger-quick-capture' });
    expect(table.find((h) => h.id === 'screen-annotation')!.shortcut).toBe('Ctrl+Shift+A');
    const store = memory();
    saveHotkeys(store, table);
    expect(JSON.parse(store.data.get(HOTKEY_STORAGE_KEY)!)).toHaveLength(11);
    expect(store.data.get(HOTKEY_STORAGE_KEY)).not.toContain('gone');
  });

  it.each([
    ['unparsable text', '{not json'],
    ['an object', '{"fullshot":"Ctrl+1"}'],
    ['null', 'null'],
    ['a list of strings', '["Ctrl+1"]'],
    ['a shortcut that is not text', '[{"id":"fullshot","shortcut":5}]'],
  ])('%s gives the defaults and the console line', (_, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(loadHotkeys(memory(text))).toEqual(DEFAULT_HOTKEYS);
    expect(error).toHaveBeenCalledWith('Failed to load hotkey settings:', expect.anything());
  });

  it('a failed write is logged and nothing else happens', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    saveHotkeys(
      {
        getItem: () => null,
        setItem: () => {
          throw new Error('quota');
        },
      },
      DEFAULT_HOTKEYS,
    );
    expect(error).toHaveBeenCalledWith('Failed to save hotkey settings:', expect.any(Error));
  });
});

function recordingPort(options: { failing?: string; slow?: boolean } = {}) {
  const calls: string[] = [];
  const handlers = new Map<string, (e: { state: string }) => void>();
  const emitted: [string, unknown][] = [];
  const pause = () => (options.slow ? new Promise((r) => setTimeout(r, 5)) : Promise.resolve());
  const port: ShortcutPort = {
    async register(accelerator, handler) {
      await pause();
      calls.push(`register ${accelerator}`);
      if (accelerator === options.failing) throw 'HotKey already registered';
      handlers.set(accelerator, handler);
    },
    async unregister(accelerator) {
      calls.push(`unregister ${accelerator}`);
      handlers.delete(accelerator);
    },
    async unregisterAll() {
      await pause();
      calls.push('unregister-all');
      handlers.clear();
    },
    async emit(event, payload) {
      emitted.push([event, payload]);
    },
  };
  return { port, calls, handlers, emitted };
}

describe('registering the table', () => {
  it('unregisters all, then each row in order; a press emits the row event once, a release nothing', async () => {
    const { port, calls, handlers, emitted } = recordingPort();
    const table = DEFAULT_HOTKEYS.map((h) => ({ ...h, shortcut: h.id === 'multiscreen' ? '' : h.shortcut }));
    await createShortcutRegistrar(() => port).registerTable(table);
    expect(calls[0]).toBe('unregister-all');
    expect(calls.slice(1, 5)).toEqual([
      'unregister Ctrl+Shift+F',
      'register Ctrl+Shift+F',
      'unregister Ctrl+Shift+C',
      'register Ctrl+Shift+C',
    ]);
    expect(calls).not.toContain('register Ctrl+Shift+M');
    handlers.get('Ctrl+Shift+W')!({ state: 'Pressed' });
    handlers.get('Ctrl+Shift+W')!({ state: 'Released' });
    expect(emitted).toEqual([['trigger-whiteboard-toggle', {}]]);
  });

  it('of two rows with one accelerator the later holds it', async () => {
    const { port, handlers, emitted } = recordingPort();
    const table = DEFAULT_HOTKEYS.map((h) => ({ ...h, shortcut: h.id === 'custom' ? 'Ctrl+Shift+F' : h.shortcut }));
    await createShortcutRegistrar(() => port).registerTable(table);
    handlers.get('Ctrl+Shift+F')!({ state: 'Pressed' });
    expect(emitted).toEqual([['trigger-quick-capture', {}]]);
  });

  it('a row that fails is logged with its accelerator and label, and the rest go on', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { port, handlers } = recordingPort({ failing: 'Ctrl+Shift+S' });
    await createShortcutRegistrar(() => port).registerTable(DEFAULT_HOTKEYS);
    expect(error).toHaveBeenCalledWith(
      'Failed to register shortcut "Ctrl+Shift+S" for Scrolling Capture:',
      'HotKey already registered',
    );
    expect(handlers.has('Ctrl+Shift+A')).toBe(true);
  });

  it('a plug-in that cannot be reached is logged; outside the shell nothing happens', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await createShortcutRegistrar(() => {
      throw new Error('no plug-in');
    }).registerTable(DEFAULT_HOTKEYS);
    expect(error).toHaveBeenCalledWith('Failed to register shortcuts:', expect.any(Error));
    await expect(createShortcutRegistrar(() => null).registerTable(DEFAULT_HOTKEYS)).resolves.toBeUndefined();
  });

  it('an unregister-all asked for during a slow start-up pass runs after it, so nothing stays registered', async () => {
    const { port, handlers, calls } = recordingPort({ slow: true });
    const registrar = createShortcutRegistrar(() => port);
    const startup = registrar.registerTable(DEFAULT_HOTKEYS);
    const dialogOpened = registrar.unregisterAll();
    await Promise.all([startup, dialogOpened]);
    expect(calls.at(-1)).toBe('unregister-all');
    expect(handlers.size).toBe(0);
  });
});

describe('registering through the shell plug-in', () => {
  it('sends the plug-in commands and turns a pressed key into the row event for every window', async () => {
    const shell = createFakeShell('main');
    for (const c of ['register', 'unregister', 'unregister_all'])
      shell.handle(`plugin:global-shortcut|${c}`, () => null);
    setShellTransport(shell);
    const table = DEFAULT_HOTKEYS.map((h) => ({ ...h, shortcut: h.id === 'lasso' ? h.shortcut : '' }));
    await createShortcutRegistrar(shellShortcutPort).registerTable(table);
    expect(shell.calls.map((c) => `${c.command} ${JSON.stringify(c.args ?? {})}`)).toEqual([
      'plugin:global-shortcut|unregister_all {}',
      'plugin:global-shortcut|unregister {"shortcut":"Ctrl+Shift+L"}',
      'plugin:global-shortcut|register {"shortcut":"Ctrl+Shift+L"}',
    ]);
    shell.deliver(SHORTCUT_EVENT, { shortcut: 'Ctrl+Shift+L', state: 'Pressed' }, 'main');
    shell.deliver(SHORTCUT_EVENT, { shortcut: 'Ctrl+Shift+L', state: 'Released' }, 'main');
    await Promise.resolve();
    expect(shell.emitted).toEqual([{ event: 'trigger-lasso-capture', payload: {}, target: null }]);
  });

  it('outside the shell nothing is registered', () => {
    expect(shellShortcutPort()).toBeNull();
  });
});

describe('the hotkey editor', () => {
  const recordingCustom = () => toggleRecording(openEditor(DEFAULT_HOTKEYS), 'custom');

  it('warns about a taken accelerator and still assigns it', () => {
    const next = recordPress(recordingCustom(), press('KeyF', 'cs'));
    expect(next.warning).toBe('"Ctrl+Shift+F" is already used by "Full Shot"');
    expect(next.working[1].shortcut).toBe('Ctrl+Shift+F');
    expect(next.recordingId).toBeNull();
  });

  it.each([
    ['a lone modifier', { ...press('ShiftLeft', 's'), key: 'Shift' }],
    ['a letter without modifier', press('KeyA', '')],
  ])('%s is ignored and recording goes on', (_, p) => {
    const state = recordingCustom();
    expect(recordPress(state, p)).toBe(state);
  });

  it('Escape stops recording and keeps the accelerator; a second click on the row stops too', () => {
    const stopped = recordPress(recordingCustom(), { ...press('Escape', ''), key: 'Escape' });
    expect(stopped).toMatchObject({ recordingId: null, warning: null });
    expect(stopped.working[1].shortcut).toBe('Ctrl+Shift+C');
    expect(toggleRecording(recordingCustom(), 'custom').recordingId).toBeNull();
    expect(toggleRecording(recordingCustom(), 'lasso').recordingId).toBe('lasso');
  });

  it('opening copies the table, so edits leave the current one alone', () => {
    const state = recordPress(recordingCustom(), press('KeyX', 'a'));
    expect(state.working[1].shortcut).toBe('Alt+X');
    expect(DEFAULT_HOTKEYS[1].shortcut).toBe('Ctrl+Shift+C');
  });
});

describe('key caps', () => {
  it.each([
    ['Ctrl+Shift+F', 'Win32', ['Ctrl:43', '⇧:28', 'F:28']],
    ['Super + Alt + K', 'Linux x86_64', ['Win:43', 'Alt:28', 'K:28']],
    ['Ctrl+Alt+K', 'MacIntel', ['⌘:28', '⌥:28', 'K:28']],
  ])('%s on %s', (accelerator, platform, caps) => {
    expect(keyCaps(accelerator, platform).map((c) => `${c.text}:${c.width}`)).toEqual(caps);
  });
});
