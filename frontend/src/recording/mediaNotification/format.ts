// The card's texts and colours.
import { theme } from '../../theme/tokens';

export type CardType = 'video' | 'gif' | 'audio' | 'screenshot';

export const cardTypeOf = (mediaKind: string): CardType =>
  mediaKind === 'gif' || mediaKind === 'screenshot' || mediaKind === 'audio' ? mediaKind : 'video';

export const accentOf = (type: CardType) => (type === 'gif' ? '#9B59B6' : theme.color.accent);

export const extensionOf = (type: CardType) =>
  type === 'gif' ? 'gif' : type === 'screenshot' ? 'png' : type === 'audio' ? 'wav' : 'mp4';

export function formatDuration(ms: number): string {
  const s = Math.floor(ms / 1000);
  const m = Math.floor(s / 60);
  return m > 0 ? `${m}m ${s % 60}s` : `${s}s`;
}

export function formatSize(bytes: number): string {
  return bytes < 1048576 ? `${(bytes / 1024).toFixed(0)} KB` : `${(bytes / 1048576).toFixed(1)} MB`;
}

export const titleOf = (type: CardType) =>
  type === 'gif' ? 'GIF Recorded' : type === 'audio' ? 'Voice Recorded' : 'Video Recorded';

/** The line under the title: duration · size, and the frames of a GIF when there are any. */
export function detailLine(durationMs: number, fileSize: number, frameCount: number | null): string {
  const base = `${formatDuration(durationMs)} · ${formatSize(fileSize)}`;
  return frameCount ? `${base} · ${frameCount} frames` : base;
}
