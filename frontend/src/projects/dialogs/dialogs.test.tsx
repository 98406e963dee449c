import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { ExportOptionsDialog } from './ExportOptionsDialog';
import { canExport, exportResult, initialExportForm, passwordEntryError } from './exportOptionsForm';
import { LockedFileDialog } from './LockedFileDialog';
import { PasswordDialog } from './PasswordDialog';
import { createRequestSlot } from './requestSlot';

const noop = () => {};

describe('request slot', () => {
  it('settles a replaced request as cancelled and hands the answer to the newest', async () => {
    const slot = createRequestSlot<string>();
    const first = slot.open();
    const second = slot.open();
    expect(await first).toBeNull();
    slot.settle('secret');
    expect(await second).toBe('secret');
    expect(slot.pending).toBe(false);
    // Settling with nothing open is harmless.
    slot.settle('late');
  });
});

describe('export options', () => {
  const now = new Date(2027, 0, 31, 12, 0);

  it('starts from the defaults with the expiry switch off', () => {
    expect(initialExportForm({ lock: true, expiration: { value: 3, unit: 'hours' } })).toEqual({
      lock: true,
      password: '',
      expire: false,
      amountText: '3',
      unit: 'hours',
    });
    expect(initialExportForm({ lock: false })).toMatchObject({ amountText: '7', unit: 'days' });
  });

  it.each([
    { name: 'lock on, no password: cannot export', form: { lock: true, password: '' }, result: null },
    {
      name: 'lock on with a password',
      form: { lock: true, password: 'pw' },
      result: { password: 'pw', expiresAt: null },
    },
    {
      name: 'lock off drops a typed password',
      form: { lock: false, password: 'pw' },
      result: { password: undefined, expiresAt: null },
    },
    {
      name: 'expiry of one month',
      form: { lock: false, expire: true, amountText: '1', unit: 'months' as const },
      result: { password: undefined, expiresAt: new Date(2027, 2, 3, 12, 0).toISOString() },
    },
    {
      name: 'an empty amount counts as 1',
      form: { lock: false, expire: true, amountText: '', unit: 'days' as const },
      result: { password: undefined, expiresAt: new Date(2027, 1, 1, 12, 0).toISOString() },
    },
  ])('$name', ({ form, result }) => {
    const full = { ...initialExportForm({ lock: false }), ...form };
    expect(exportResult(full, now)).toEqual(result);
    expect(canExport(full)).toBe(result !== null);
  });

  it('draws Export disabled while the lock is on without a password', () => {
    const html = renderToStaticMarkup(
      <ExportOptionsDialog defaults={{ lock: true }} onConfirm={noop} onCancel={noop} />,
    );
    expect(html).toMatch(/<button[^>]*disabled=""[^>]*>Export<\/button>/);
    expect(html).toContain('placeholder="Set a password"');
    expect(html).toContain('The file refuses to open after this time.');
    const unlocked = renderToStaticMarkup(
      <ExportOptionsDialog defaults={{ lock: false }} onConfirm={noop} onCancel={noop} />,
    );
    expect(unlocked).not.toMatch(/disabled=""[^>]*>Export</);
  });
});

describe('password dialogs', () => {
  it.each([
    { mode: 'enter' as const, password: '', confirmation: '', error: 'Password cannot be empty' },
    { mode: 'set' as const, password: 'a', confirmation: 'b', error: 'Passwords do not match' },
    { mode: 'set' as const, password: 'a', confirmation: 'a', error: null },
    { mode: 'enter' as const, password: 'a', confirmation: '', error: null },
  ])('$mode "$password"/"$confirmation" gives $error', ({ mode, password, confirmation, error }) => {
    expect(passwordEntryError(mode, password, confirmation)).toBe(error);
  });

  it('shows nothing while closed and the texts of its mode when open', () => {
    expect(renderToStaticMarkup(<PasswordDialog open={false} onConfirm={noop} onCancel={noop} />)).toBe('');
    const set = renderToStaticMarkup(<PasswordDialog open mode="set" onConfirm={noop} onCancel={noop} />);
    expect(set).toContain('Protect with password');
    expect(set).toContain('placeholder="Confirm password"');
    const enter = renderToStaticMarkup(
      <PasswordDialog open mode="enter" errorText="Incorrect password" busy onConfirm={noop} onCancel={noop} />,
    );
    expect(enter).toContain('This file is password protected. Enter the password to continue.');
    expect(enter).toContain('role="alert"');
    expect(enter).toContain('Working…');
    expect(enter).not.toContain('Confirm password');
  });

  it('shows the error line of the locked-file prompt only after a wrong password', () => {
    expect(renderToStaticMarkup(<LockedFileDialog showError={false} onSubmit={noop} onCancel={noop} />)).not.toContain(
      'Incorrect password',
    );
    const again = renderToStaticMarkup(<LockedFileDialog showError onSubmit={noop} onCancel={noop} />);
    expect(again).toContain('Incorrect password — try again.');
    expect(again).toMatch(/<button[^>]*disabled=""[^>]*>Unlock<\/button>/);
  });
});
