// Links open in the desktop's default handler (http, https, mailto and tel only).
import { call } from '../commands';

export function openUrl(url: string): Promise<void> {
  return call('plugin:opener|open_url', { url });
}

export function revealItemInDir(path: string): Promise<void> {
  return call('plugin:opener|reveal_item_in_dir', { path });
}
