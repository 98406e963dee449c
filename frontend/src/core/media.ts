// The one way a page addresses a local file (a recording, a video a project names): WebKitGTK's
// media player loads nothing from the app's own scheme, so the app serves such files over loopback
// HTTP, each URL carrying a secret of this run. The back end decides what may be served; a path it
// does not admit is refused here with its reason.
import { call } from './commands';

export function mediaUrl(path: string): Promise<string> {
  return call('media_url', { path });
}
