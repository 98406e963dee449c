// The user's well-known folders as the shell resolves them.
import { call } from '../commands';

type KnownFolder = 'temp' | 'desktop' | 'download';

function resolveDirectory(directory: KnownFolder): Promise<string> {
  return call('plugin:path|resolve_directory', { directory });
}

export const desktopDir = () => resolveDirectory('desktop');
