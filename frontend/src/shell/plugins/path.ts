// The folders of the file scope by name, as absolute paths.
import { invoke } from '../api';

const DIRECTORY = { document: 6, download: 7, temp: 12, desktop: 18 } as const;

export function desktopDir(): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory: DIRECTORY.desktop });
}
