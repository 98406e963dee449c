import { call } from '../core/commands';
import { isInShell } from '../core/transport';
import { installDragging, readBubbleQuery, startCamera } from '../recording/webcamBubble';

const page = {
  video: document.getElementById('camera') as HTMLVideoElement,
  error: document.getElementById('error') as HTMLElement,
  drag: document.getElementById('drag') as HTMLElement,
  mediaDevices: navigator.mediaDevices as MediaDevices | undefined,
  bridge: isInShell()
    ? {
        getWebcamPos: () => call('get_webcam_pos'),
        moveWebcam: (args: { x: number; y: number; rx: number; ry: number; rw: number; rh: number; size: number }) =>
          call('move_webcam', args),
      }
    : null,
  pixelRatio: window.devicePixelRatio || 1,
  query: readBubbleQuery(location.search),
};
installDragging(page);
void startCamera(page).then((ok) => {
  document.documentElement.dataset.camera = ok ? 'on' : 'unavailable';
});
