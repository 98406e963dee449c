// The camera bubble's page: the camera in a video element and dragging the window, which the back
// end keeps inside the recorded rectangle.

interface BubbleQuery {
  rx: number;
  ry: number;
  rw: number;
  rh: number;
  sz: number;
}

export function readBubbleQuery(search: string): BubbleQuery {
  const q = new URLSearchParams(search);
  const num = (key: string, fallback: number) => {
    const v = q.get(key);
    const n = v === null ? NaN : Number(v);
    return Number.isFinite(n) ? n : fallback;
  };
  return { rx: num('rx', 0), ry: num('ry', 0), rw: num('rw', 9999), rh: num('rh', 9999), sz: num('sz', 140) };
}

interface BubbleBridge {
  getWebcamPos(): Promise<{ x: number; y: number }>;
  moveWebcam(args: {
    x: number;
    y: number;
    rx: number;
    ry: number;
    rw: number;
    rh: number;
    size: number;
  }): Promise<void>;
}

interface BubblePage {
  video: HTMLVideoElement;
  error: HTMLElement;
  drag: HTMLElement;
  mediaDevices?: Pick<MediaDevices, 'getUserMedia'>;
  /** The back end, when the page runs in the shell. */
  bridge: BubbleBridge | null;
  pixelRatio: number;
  query: BubbleQuery;
}

export async function startCamera(page: Pick<BubblePage, 'video' | 'error' | 'mediaDevices'>): Promise<boolean> {
  try {
    if (!page.mediaDevices) throw new Error('no camera access');
    const stream = await page.mediaDevices.getUserMedia({
      video: { width: { ideal: 240 }, height: { ideal: 240 }, facingMode: 'user' },
    });
    page.video.srcObject = stream;
    return true;
  } catch {
    page.video.style.display = 'none';
    page.error.style.display = 'flex';
    return false;
  }
}

/** The window's new corner for a pointer that moved from `start` to `now` (screen CSS pixels). */
export function dragTarget(
  origin: { x: number; y: number },
  start: { x: number; y: number },
  now: { x: number; y: number },
  ratio: number,
) {
  return { x: Math.round(origin.x + (now.x - start.x) * ratio), y: Math.round(origin.y + (now.y - start.y) * ratio) };
}

export function installDragging(page: BubblePage): void {
  const { drag, bridge, query } = page;
  let active = false;
  let origin = { x: 0, y: 0 };
  let start = { x: 0, y: 0 };
  const end = () => {
    active = false;
    drag.classList.remove('dragging');
  };
  drag.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (!bridge) return;
    const pointer = { x: e.screenX, y: e.screenY };
    const id = e.pointerId;
    bridge.getWebcamPos().then(
      (pos) => {
        origin = pos;
        start = pointer;
        active = true;
        drag.classList.add('dragging');
        try {
          drag.setPointerCapture(id);
        } catch {
          // The press may already be over.
        }
      },
      () => undefined,
    );
  });
  drag.addEventListener('pointermove', (e) => {
    if (!active || !bridge) return;
    const { x, y } = dragTarget(origin, start, { x: e.screenX, y: e.screenY }, page.pixelRatio);
    void bridge
      .moveWebcam({ x, y, rx: query.rx, ry: query.ry, rw: query.rw, rh: query.rh, size: query.sz })
      .catch(() => undefined);
  });
  drag.addEventListener('pointerup', (e) => {
    end();
    try {
      drag.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
  });
  drag.addEventListener('lostpointercapture', end);
}
