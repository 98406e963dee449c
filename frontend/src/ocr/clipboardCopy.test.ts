import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyTextToClipboard, type CopyStrategies } from './clipboardCopy';

const refuse = () => Promise.reject(new Error('refused'));

describe('copy fallbacks', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['the shell writes it', { inShell: true, shell: 'ok', browser: 'ok', field: true }, true, ['shell']],
    [
      'outside the shell the browser writes it',
      { inShell: false, shell: 'ok', browser: 'ok', field: true },
      true,
      ['browser'],
    ],
    [
      'a refused shell falls to the browser',
      { inShell: true, shell: 'fail', browser: 'ok', field: true },
      true,
      ['shell', 'browser'],
    ],
    [
      'a refused browser falls to the hidden field',
      { inShell: false, shell: 'ok', browser: 'fail', field: true },
      true,
      ['browser', 'field'],
    ],
    ['no browser clipboard at all', { inShell: false, shell: 'ok', browser: null, field: true }, true, ['field']],
    [
      'all three failing',
      { inShell: true, shell: 'fail', browser: 'fail', field: 'throw' },
      false,
      ['shell', 'browser', 'field'],
    ],
    [
      'a copy command that says no',
      { inShell: false, shell: 'ok', browser: 'fail', field: false },
      false,
      ['browser', 'field'],
    ],
  ] as const)('%s', async (_, setup, result, tried) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const log: string[] = [];
    const strategies: CopyStrategies = {
      inShell: () => setup.inShell,
      shell: () => (log.push('shell'), setup.shell === 'ok' ? Promise.resolve() : refuse()),
      browser:
        setup.browser === null
          ? null
          : () => (log.push('browser'), setup.browser === 'ok' ? Promise.resolve() : refuse()),
      hiddenField: () => {
        log.push('field');
        if (setup.field === 'throw') throw new Error('no document');
        return setup.field;
      },
    };
    expect(await copyTextToClipboard('text', strategies)).toBe(result);
    expect(log).toEqual(tried);
    if (!result) expect(error.mock.calls[0][0]).toBe('[ocr] all clipboard copy strategies failed');
  });
});
