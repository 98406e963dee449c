// The user's well-known folders as the shell resolves them.
import { invoke } from '../api';

export type KnownFolder = 'temp' | 'desktop' | 'download';

export function resolveDirectory(directory: KnownFolder): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory });
}

export const tempDir = () => resolveDirectory('temp');
export const desktopDir = () => resolveDirectory('desktop');
export const downloadDir = () => resolveDirectory('download');

/** Joins with one "/" between the parts. */
export function join(folder: string, name: string): string {
  return `${folder.replace(/\/+$/, '')}/${name}`;
}
