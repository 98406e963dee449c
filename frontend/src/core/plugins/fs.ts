// File access through the shell's scoped file system (desktop, documents, downloads, temp, and
// whatever the user picked in a dialog).
import { call, type DirEntry } from '../commands';

export type { DirEntry };

function fromBase64(text: string): Uint8Array {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

export async function readFile(path: string): Promise<Uint8Array> {
  return fromBase64(await call('plugin:fs|read_file', { path }));
}

export function readTextFile(path: string): Promise<string> {
  return call('plugin:fs|read_text_file', { path });
}

/** Bytes go as the raw body (never a Blob), the path in a header. */
export async function writeFile(path: string, data: Uint8Array | ArrayBuffer | Blob): Promise<void> {
  const bytes = data instanceof Blob ? new Uint8Array(await data.arrayBuffer()) : data;
  await call('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path) } });
}

export function exists(path: string): Promise<boolean> {
  return call('plugin:fs|exists', { path });
}

export function remove(path: string, options?: { recursive?: boolean }): Promise<void> {
  return call('plugin:fs|remove', { path, recursive: options?.recursive ?? false });
}

export function mkdir(path: string, options?: { recursive?: boolean }): Promise<void> {
  return call('plugin:fs|mkdir', { path, recursive: options?.recursive ?? false });
}

export function copyFile(fromPath: string, toPath: string): Promise<void> {
  return call('plugin:fs|copy_file', { fromPath, toPath });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return call('plugin:fs|read_dir', { path });
}
