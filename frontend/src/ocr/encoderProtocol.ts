// What the page and the tile worker say to each other, and the data URL reading both sides share.
import type { EncodedOcrTile, OcrTile } from './types';

export type EncoderRequest =
  | { id: number; op: 'open'; key: string; dataUrl: string }
  | { id: number; op: 'encode'; key: string; tile: OcrTile }
  | { id: number; op: 'close'; key: string }
  | { id: number; op: 'clear' };

export type EncoderReply =
  | { id: number; ok: { width: number; height: number } | EncodedOcrTile | null }
  /** `error` is one of the run's own failure texts, or null for any other failure. */
  | { id: number; error: string | null };

/** A failure whose text the run reports as it is. */
export class TileEncodeError extends Error {}

export function decodeDataUrlBytes(dataUrl: string): { bytes: Uint8Array<ArrayBuffer>; type: string } {
  const comma = dataUrl.indexOf(',');
  if (!dataUrl.startsWith('data:') || comma < 0) throw new TileEncodeError('Failed to decode OCR image');
  const header = dataUrl.slice(5, comma);
  const type = header.split(';')[0] || 'application/octet-stream';
  const body = dataUrl.slice(comma + 1);
  if (!header.endsWith(';base64'))
    return { bytes: new TextEncoder().encode(decodeURIComponent(body)) as Uint8Array<ArrayBuffer>, type };
  const text = atob(body);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return { bytes, type };
}
