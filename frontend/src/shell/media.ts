// The one way a page addresses a local file (a recording, a video a project names): WebKitGTK's
// media player loads nothing from the app's own scheme, so the app serves such files over loopback
// HTTP, each URL carrying a secret of this run. The back end decides what may be served; a path it
// does not admit is refused here with its reason.
import { invoke } from './api';

export function mediaUrl(path: string): Promise<string> {
  return invoke<string>('media_url', { path });
}
