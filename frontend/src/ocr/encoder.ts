// The decoded-image cache and tile encoding of the window. Where the page can run a worker with
// an offscreen canvas, both live in the tile worker; elsewhere they run here on one reusable
// canvas, between display frames.
import { encodedTileSize, OCR_JPEG_QUALITY } from './tiles';
import { TileEncodeError, type EncoderReply, type EncoderRequest } from './encoderProtocol';
import type { EncodedOcrTile, OcrTile } from './types';

export { TileEncodeError } from './encoderProtocol';

interface TileEncoder {
  open(key: string, dataUrl: string): Promise<{ width: number; height: number }>;
  encode(key: string, tile: OcrTile): Promise<EncodedOcrTile>;
  close(key: string): void;
  clear(): void;
}

type Request = EncoderRequest extends infer R ? (R extends unknown ? Omit<R, 'id'> : never) : never;

function workerEncoder(): TileEncoder | null {
  if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined') return null;
  let worker: Worker;
  try {
    worker = new Worker(new URL('./tileWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
  const pending = new Map<number, { ok(value: unknown): void; fail(error: unknown): void }>();
  let nextId = 1;
  worker.onmessage = (e: MessageEvent<EncoderReply>) => {
    const waiting = pending.get(e.data.id);
    if (!waiting) return;
    pending.delete(e.data.id);
    if ('error' in e.data)
      waiting.fail(e.data.error === null ? new Error('tile worker failed') : new TileEncodeError(e.data.error));
    else waiting.ok(e.data.ok);
  };
  worker.onerror = (e) => {
    e.preventDefault?.();
    broken = true;
    for (const waiting of pending.values()) waiting.fail(new Error('tile worker failed'));
    pending.clear();
  };
  const send = <T>(request: Request): Promise<T> =>
    new Promise<T>((ok, fail) => {
      const id = nextId++;
      pending.set(id, { ok: ok as (value: unknown) => void, fail });
      worker.postMessage({ ...request, id });
    });
  // A run asks for its image before every tile; the data URL (megabytes for a large screenshot)
  // crosses to the worker only the first time.
  const opened = new Map<string, Promise<{ width: number; height: number }>>();
  return {
    open(key, dataUrl) {
      let size = opened.get(key);
      if (!size) {
        size = send<{ width: number; height: number }>({ op: 'open', key, dataUrl });
        opened.set(key, size);
        size.catch(() => opened.get(key) === size && opened.delete(key));
      }
      return size;
    },
    encode: (key, tile) => send({ op: 'encode', key, tile }),
    close(key) {
      opened.delete(key);
      void send({ op: 'close', key }).catch(() => undefined);
    },
    clear() {
      opened.clear();
      void send({ op: 'clear' }).catch(() => undefined);
    },
  };
}

function pageEncoder(): TileEncoder {
  const images = new Map<string, HTMLImageElement>();
  let surface: HTMLCanvasElement | null = null;
  return {
    async open(key, dataUrl) {
      let image = images.get(key);
      if (!image) {
        image = new Image();
        image.src = dataUrl;
        try {
          await image.decode();
        } catch {
          throw new TileEncodeError('Failed to decode OCR image');
        }
        images.set(key, image);
      }
      return { width: image.naturalWidth, height: image.naturalHeight };
    },
    async encode(key, tile) {
      const image = images.get(key);
      if (!image) throw new TileEncodeError('Failed to decode OCR image');
      const size = encodedTileSize(tile);
      surface ??= document.createElement('canvas');
      surface.width = size.width;
      surface.height = size.height;
      const g = surface.getContext('2d');
      if (!g) throw new TileEncodeError('Failed to create OCR tile canvas');
      g.drawImage(image, tile.x, tile.y, tile.width, tile.height, 0, 0, size.width, size.height);
      const blob = await new Promise<Blob | null>((ok) => surface!.toBlob(ok, 'image/jpeg', OCR_JPEG_QUALITY));
      if (!blob) throw new TileEncodeError('Failed to encode OCR tile blob');
      const dataUrl = await new Promise<unknown>((ok, fail) => {
        const reader = new FileReader();
        reader.onload = () => ok(reader.result);
        reader.onerror = () => fail(reader.error ?? new TileEncodeError('Failed to read OCR tile blob'));
        reader.readAsDataURL(blob);
      });
      if (typeof dataUrl !== 'string') throw new TileEncodeError('Failed to encode OCR tile');
      return { dataUrl, nativeScaleX: tile.width / size.width, nativeScaleY: tile.height / size.height };
    },
    close: (key) => void images.delete(key),
    clear: () => images.clear(),
  };
}

let active: TileEncoder | null = null;
let broken = false;
let fallback: TileEncoder | null = null;

function encoder(): TileEncoder {
  if (!broken && !active) {
    active = workerEncoder();
    broken = active === null;
  }
  return !broken && active ? active : (fallback ??= pageEncoder());
}

/** Decodes the image of `runKey` once and keeps it until `releaseOcrImage`. */
export const decodeOcrImage = (runKey: string, dataUrl: string) => encoder().open(runKey, dataUrl);

export async function renderOcrTile(runKey: string, dataUrl: string, tile: OcrTile): Promise<EncodedOcrTile> {
  await encoder().open(runKey, dataUrl);
  return encoder().encode(runKey, tile);
}

export const releaseOcrImage = (runKey: string) => encoder().close(runKey);

export function clearOcrImageCache(): void {
  active?.clear();
  fallback?.clear();
}
