import { afterEach, describe, expect, it, vi } from 'vitest';
import { APP_OPTIONS_STORAGE_KEY, DEFAULT_APP_OPTIONS, parseAppOptions, parseExpiryValue } from './appOptions';
import { createAppOptionsHolder, type AutostartPort } from './holder';

const memory = (text?: string) => {
  const data = new Map<string, string>(text === undefined ? [] : [[APP_OPTIONS_STORAGE_KEY, text]]);
  return { data, getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
};

function fakeAutostart(enabled: boolean, failWrites = false) {
  const writes: boolean[] = [];
  const port: AutostartPort = {
    isEnabled: async () => enabled,
    async setEnabled(value) {
      writes.push(value);
      if (failWrites) throw 'Failed to write autostart entry';
      enabled = value;
    },
  };
  return { port, writes, isOn: () => enabled };
}

afterEach(() => vi.restoreAllMocks());

describe('stored app options', () => {
  it.each([
    ['nothing stored', undefined, DEFAULT_APP_OPTIONS],
    [
      'a valid record',
      '{"autoCopyAfterCapture":true,"defaultImageFormat":"jpeg","defaultLockExpiration":{"value":3,"unit":"hours"}}',
      {
        ...DEFAULT_APP_OPTIONS,
        autoCopyAfterCapture: true,
        defaultImageFormat: 'jpeg',
        defaultLockExpiration: { value: 3, unit: 'hours' },
      },
    ],
    [
      'bad fields fall back one by one',
      '{"confirmBeforeDelete":true,"defaultImageFormat":"gif","defaultLockExpiration":{"value":0,"unit":"days"},"autoCopyAfterCapture":"yes"}',
      { ...DEFAULT_APP_OPTIONS, confirmBeforeDelete: true },
    ],
    ['a list', '[true]', DEFAULT_APP_OPTIONS],
    ['a fractional expiry', '{"defaultLockExpiration":{"value":2.5,"unit":"days"}}', DEFAULT_APP_OPTIONS],
  ])('%s', (_, text, expected) => {
    expect(parseAppOptions(text ?? null)).toEqual(expected);
  });

  it('unparsable text gives the defaults and a console line', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(parseAppOptions('{oops')).toEqual(DEFAULT_APP_OPTIONS);
    expect(error).toHaveBeenCalledWith('Failed to load app options:', expect.any(SyntaxError));
  });

  it.each([
    ['0', 1],
    ['-4', 1],
    ['', 1],
    ['2.7', 2],
    ['12', 12],
    ['abc', 1],
  ])('the expiry field "%s" passes %i', (text, value) => {
    expect(parseExpiryValue(text)).toBe(value);
  });
});

describe('the options holder', () => {
  it('keeps every change in web storage, and a new holder reads it back', () => {
    const storage = memory();
    const holder = createAppOptionsHolder(storage, null);
    holder.update({ lockNewExportsByDefault: true });
    holder.update({ defaultLockExpiration: { value: 2, unit: 'months' } });
    expect(createAppOptionsHolder(storage, null).get()).toMatchObject({
      lockNewExportsByDefault: true,
      defaultLockExpiration: { value: 2, unit: 'months' },
    });
  });

  it('"Open on startup" shows the real autostart state and writes through to it', async () => {
    const autostart = fakeAutostart(false);
    const holder = createAppOptionsHolder(memory('{"openOnStartup":true}'), autostart.port);
    await holder.syncAutostart();
    expect(holder.get().openOnStartup).toBe(false);
    holder.update({ openOnStartup: true });
    holder.update({ openOnStartup: false });
    holder.update({ openOnStartup: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(autostart.writes).toEqual([true, false, true]);
    expect(autostart.isOn()).toBe(true);
  });

  it('a read of the autostart entry answered after the user chose does not undo the choice', async () => {
    let answer: (on: boolean) => void = () => undefined;
    const writes: boolean[] = [];
    const port: AutostartPort = {
      // The entry still says "on" when the read is made; the answer comes late.
      isEnabled: () => new Promise((resolve) => (answer = resolve)),
      setEnabled: async (value) => void writes.push(value),
    };
    const holder = createAppOptionsHolder(memory('{"openOnStartup":true}'), port);
    const sync = holder.syncAutostart();
    await new Promise((r) => setTimeout(r, 0));
    holder.update({ openOnStartup: false });
    answer(true);
    await sync;
    expect(writes).toEqual([false]);
    expect(holder.get().openOnStartup).toBe(false);
  });

  it('a failed autostart write puts the switch back and says so', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const autostart = fakeAutostart(false, true);
    const holder = createAppOptionsHolder(memory(), autostart.port);
    await holder.syncAutostart();
    const seen: boolean[] = [];
    holder.subscribe(() => seen.push(holder.get().openOnStartup));
    holder.update({ openOnStartup: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(seen).toEqual([true, false]);
    expect(error).toHaveBeenCalledWith('Failed to change autostart:', 'Failed to write autostart entry');
  });
});
