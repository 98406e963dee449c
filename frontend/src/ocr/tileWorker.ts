// Decodes the images being recognised and encodes their tiles as JPEG data URLs, away from the
// page's thread: a 4K screenshot's decode and each tile's scale and JPEG encode would otherwise
// hold the page for tens of milliseconds at a time.
import { encodedTileSize, OCR_JPEG_QUALITY } from './tiles';
import { decodeDataUrlBytes, type EncoderReply, type EncoderRequest, TileEncodeError } from './encoderProtocol';

const images = new Map<string, ImageBitmap>();
let surface: OffscreenCanvas | null = null;

async function open(key: string, dataUrl: string) {
  let bitmap = images.get(key);
  if (!bitmap) {
    try {
      const { bytes, type } = decodeDataUrlBytes(dataUrl);
      bitmap = await createImageBitmap(new Blob([bytes], { type }));
    } catch {
      throw new TileEncodeError('Failed to decode OCR image');
    }
    images.set(key, bitmap);
  }
  return { width: bitmap.width, height: bitmap.height };
}

async function encode(key: string, tile: { x: number; y: number; width: number; height: number }) {
  const bitmap = images.get(key);
  if (!bitmap) throw new TileEncodeError('Failed to decode OCR image');
  const size = encodedTileSize(tile);
  surface ??= new OffscreenCanvas(size.width, size.height);
  surface.width = size.width;
  surface.height = size.height;
  const g = surface.getContext('2d');
  if (!g) throw new TileEncodeError('Failed to create OCR tile canvas');
  g.drawImage(bitmap, tile.x, tile.y, tile.width, tile.height, 0, 0, size.width, size.height);
  const blob = await surface.convertToBlob({ type: 'image/jpeg', quality: OCR_JPEG_QUALITY });
  if (!blob || blob.size === 0) throw new TileEncodeError('Failed to encode OCR tile blob');
  let dataUrl: unknown;
  try {
    dataUrl = new FileReaderSync().readAsDataURL(blob);
  } catch (e) {
    throw e ?? new TileEncodeError('Failed to read OCR tile blob');
  }
  if (typeof dataUrl !== 'string') throw new TileEncodeError('Failed to encode OCR tile');
  return { dataUrl, nativeScaleX: tile.width / size.width, nativeScaleY: tile.height / size.height };
}

declare const FileReaderSync: { new (): { readAsDataURL(blob: Blob): string } };

self.onmessage = async (e: MessageEvent<EncoderRequest>) => {
  const request = e.data;
  // The page's typings declare `self` a Window; in this worker it is the worker's own scope.
  const reply = (message: EncoderReply) => (self as unknown as Worker).postMessage(message);
  try {
    if (request.op === 'open') reply({ id: request.id, ok: await open(request.key, request.dataUrl) });
    else if (request.op === 'encode') reply({ id: request.id, ok: await encode(request.key, request.tile) });
    else {
      const keys = request.op === 'close' ? [request.key] : [...images.keys()];
      for (const key of keys) {
        images.get(key)?.close();
        images.delete(key);
      }
      reply({ id: request.id, ok: null });
    }
  } catch (error) {
    reply({ id: request.id, error: error instanceof TileEncodeError ? error.message : null });
  }
};
