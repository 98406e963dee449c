// The first picture of a finished recording, for the editor to open it on.

// The loading screen shows meanwhile. The media pipeline starts in under a second on a quiet
// machine but took more than 15 s on two busy processors, where a shorter limit lost the
// annotation of a recording that was fine.
const TIMEOUT_MS = 60000;

function timeout<T>(work: Promise<T>, what: string): Promise<T> {
  return Promise.race([
    work,
    new Promise<T>((_, reject) => setTimeout(() => reject(new Error(`${what} took too long`)), TIMEOUT_MS)),
  ]);
}

function toFrame(source: CanvasImageSource, width: number, height: number) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  if (!g) throw new Error('no 2D canvas');
  g.drawImage(source, 0, 0, width, height);
  return { dataUrl: canvas.toDataURL('image/png'), width, height };
}

export async function loadFirstFrame(src: string, isGif: boolean) {
  if (isGif) {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.src = src;
    await timeout(img.decode(), 'Loading the GIF');
    return toFrame(img, img.naturalWidth, img.naturalHeight);
  }
  const video = document.createElement('video');
  video.crossOrigin = 'anonymous';
  video.muted = true;
  video.preload = 'auto';
  const loaded = new Promise<void>((resolve, reject) => {
    video.addEventListener('loadeddata', () => resolve(), { once: true });
    video.addEventListener('error', () => reject(new Error(`media error ${video.error?.code ?? ''}`)), { once: true });
  });
  video.src = src;
  try {
    await timeout(loaded, 'Loading the video');
    return toFrame(video, video.videoWidth, video.videoHeight);
  } finally {
    video.removeAttribute('src');
    video.load();
  }
}
