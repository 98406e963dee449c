import { afterEach, describe, expect, it } from 'vitest';
import { createFakeShell } from '../fake-shell';
import { setShellTransport } from '../transport';
import { clipboard, fs, globalShortcut } from './index';

afterEach(() => setShellTransport(null));

describe('shell plug-in wrappers', () => {
  it('writes files as a raw body with the path in a header', async () => {
    const shell = createFakeShell('main');
    shell.handle('plugin:fs|write_file', () => null);
    setShellTransport(shell);
    await fs.writeFile('/home/u/Desktop/a b|c.png', new Uint8Array([1, 2, 3]));
    const call = shell.callsOf('plugin:fs|write_file')[0];
    expect(call.args).toEqual(new Uint8Array([1, 2, 3]));
    expect(decodeURIComponent(call.headers.path)).toBe('/home/u/Desktop/a b|c.png');
  });

  it('turns a Blob into bytes before it reaches the transport', async () => {
    const shell = createFakeShell('main');
    shell.handle('plugin:clipboard-manager|write_image', () => null);
    setShellTransport(shell);
    await clipboard.writeImage(new Blob([new Uint8Array([137, 80])]));
    expect(shell.callsOf('plugin:clipboard-manager|write_image')[0].args).toEqual(new Uint8Array([137, 80]));
  });

  it('decodes file bytes', async () => {
    const shell = createFakeShell('main');
    shell.handle('plugin:fs|read_file', () => 'AQID/w==');
    setShellTransport(shell);
    expect(await fs.readFile('/tmp/x')).toEqual(new Uint8Array([1, 2, 3, 255]));
  });

  it('routes shortcut events for this window to the registered handler', async () => {
    const shell = createFakeShell('main');
    shell.handle('plugin:global-shortcut|register', () => null);
    shell.handle('plugin:global-shortcut|unregister_all', () => null);
    setShellTransport(shell);
    const seen: string[] = [];
    await globalShortcut.register('Ctrl+Shift+F', (e) => seen.push(e.state));
    shell.deliver(globalShortcut.SHORTCUT_EVENT, { shortcut: 'Ctrl+Shift+F', state: 'Pressed' }, 'main');
    shell.deliver(globalShortcut.SHORTCUT_EVENT, { shortcut: 'Ctrl+Shift+G', state: 'Pressed' }, 'main');
    shell.deliver(globalShortcut.SHORTCUT_EVENT, { shortcut: 'Ctrl+Shift+F', state: 'Released' }, 'main');
    expect(seen).toEqual(['Pressed', 'Released']);
    await globalShortcut.unregisterAll();
  });
});
