import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeShell, type FakeShell } from './fake-shell';
import { setShellTransport } from './transport';
import { DEBUG_LOG_KEY, frontendLogger } from './log';

let shell: FakeShell;
const storage = new Map<string, string>();

beforeEach(() => {
  shell = createFakeShell();
  for (const command of ['frontend_log_info', 'frontend_log_warn', 'frontend_log_error', 'frontend_log_debug'])
    shell.handle(command, () => null);
  setShellTransport(shell);
  storage.clear();
  (globalThis as { window?: unknown }).window = {
    localStorage: { getItem: (key: string) => storage.get(key) ?? null },
  };
});

afterEach(() => {
  setShellTransport(null);
  delete (globalThis as { window?: unknown }).window;
});

const sent = () => shell.calls.map((c) => [c.command, (c.args as { message: string }).message]);

const cyclic: Record<string, unknown> = { a: 1 };
cyclic.self = cyclic;

describe('frontendLogger.scoped', () => {
  it.each([
    { level: 'info', data: undefined, line: ['frontend_log_info', '[capture] captureScreen start'] },
    {
      level: 'info',
      data: { vw: 1920, vh: 1080 },
      line: ['frontend_log_info', '[capture] captureScreen start {"vw":1920,"vh":1080}'],
    },
    { level: 'warn', data: {}, line: ['frontend_log_warn', '[capture] captureScreen start'] },
    { level: 'error', data: null, line: ['frontend_log_error', '[capture] captureScreen start'] },
    { level: 'info', data: cyclic, line: ['frontend_log_info', '[capture] captureScreen start'] },
    { level: 'trace', data: 3, line: ['frontend_log_info', '[capture] captureScreen start 3'] },
    {
      level: 'error',
      data: new TypeError('boom'),
      line: ['frontend_log_error', '[capture] captureScreen start {"name":"TypeError","message":"boom"}'],
    },
    {
      level: 'error',
      data: { step: 2, error: new Error('disk full') },
      line: [
        'frontend_log_error',
        '[capture] captureScreen start {"step":2,"error":{"name":"Error","message":"disk full"}}',
      ],
    },
  ])('level $level with data $data', ({ level, data, line }) => {
    frontendLogger.scoped('capture', level, 'captureScreen start', data);
    expect(sent()).toEqual([line]);
  });

  it('logs a state transition with a real arrow', () => {
    frontendLogger.logStateTransition('init', 'compact');
    expect(sent()).toEqual([['frontend_log_info', '[app.state] init \u2192 compact']]);
  });

  it('sends debug lines only while DEBUG_LOG is "1", read at each call', () => {
    frontendLogger.debug('x');
    frontendLogger.scoped('capture', 'debug', 'y');
    storage.set(DEBUG_LOG_KEY, 'true');
    frontendLogger.debug('x');
    storage.set(DEBUG_LOG_KEY, '1');
    frontendLogger.debug('x');
    frontendLogger.scoped('capture', 'debug', 'y');
    expect(sent()).toEqual([
      ['frontend_log_debug', 'x'],
      ['frontend_log_debug', '[capture] y'],
    ]);
  });

  it('treats unreadable storage as debug off and swallows failed sends', async () => {
    (globalThis as { window?: unknown }).window = {
      get localStorage(): Storage {
        throw new Error('denied');
      },
    };
    frontendLogger.debug('x');
    expect(sent()).toEqual([]);
    const failing = createFakeShell();
    setShellTransport(failing);
    expect(() => frontendLogger.error('no handler')).not.toThrow();
    await Promise.resolve();
    setShellTransport(null);
    delete (globalThis as { window?: unknown }).window;
    expect(() => frontendLogger.info('no shell at all')).not.toThrow();
  });
});
