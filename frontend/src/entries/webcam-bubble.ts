import { installDragging, readBubbleQuery, startCamera } from '../recording/webcamBubble';
import { invoke } from '../shell/api';
import { isInShell } from '../shell/transport';

const page = {
  video: document.getElementById('camera') as HTMLVideoElement,
  error: document.getElementById('error') as HTMLElement,
  drag: document.getElementById('drag') as HTMLElement,
  mediaDevices: navigator.mediaDevices as MediaDevices | undefined,
  invoke: isInShell() ? (command: string, args?: Record<string, unknown>) => invoke(command, args) : null,
  pixelRatio: window.devicePixelRatio || 1,
  query: readBubbleQuery(location.search),
};
installDragging(page);
void startCamera(page).then((ok) => {
  document.documentElement.dataset.camera = ok ? 'on' : 'unavailable';
});
