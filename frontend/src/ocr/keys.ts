// Which image an entry belongs to (its source key) and which content of it (its fingerprint).

type OcrSourceKind = 'screenshot-base' | 'screenshot-image' | 'whiteboard-image';

export const ocrSourceKey = (kind: OcrSourceKind | string, id: string): string => `${kind}:${id}`;

// Two lanes of a multiply-xorshift hash over the UTF-16 units: 64 bits of state, so that edits of
// equal length under one key never share a fingerprint in practice, at a few ns per character.
function hashText(text: string): string {
  let a = 0x811c9dc5 ^ text.length;
  let b = 0x9e3779b9;
  const n = text.length;
  let i = 0;
  for (; i + 1 < n; i += 2) {
    a = Math.imul(a ^ text.charCodeAt(i), 0x01000193);
    b = Math.imul(b ^ text.charCodeAt(i + 1), 0x5bd1e995);
  }
  if (i < n) a = Math.imul(a ^ text.charCodeAt(i), 0x01000193);
  a = Math.imul(a ^ (a >>> 15), 0x2c1b3c6d) ^ b;
  b = Math.imul(b ^ (b >>> 13), 0x297a2d39) ^ a;
  return (a >>> 0).toString(36) + '.' + (b >>> 0).toString(36);
}

// Callers ask again for the same data URL on every change of the view; the answer is remembered
// for the last few strings, compared by identity first (cheap for the same string object).
const recent: { text: string; fingerprint: string }[] = [];
const RECENT = 8;

/** Length, ":" and a hash of the whole data URL. */
export function dataUrlFingerprint(dataUrl: string): string {
  for (const r of recent) if (r.text === dataUrl) return r.fingerprint;
  const fingerprint = `${dataUrl.length}:${hashText(dataUrl)}`;
  recent.unshift({ text: dataUrl, fingerprint });
  if (recent.length > RECENT) recent.pop();
  return fingerprint;
}

/** Display size over image size; 1 and 1 when the image's size is not known. */
export function ocrDisplayScale(
  displayWidth: number,
  displayHeight: number,
  imageWidth: number,
  imageHeight: number,
): { scaleX: number; scaleY: number } {
  if (!(imageWidth > 0) || !(imageHeight > 0)) return { scaleX: 1, scaleY: 1 };
  return { scaleX: displayWidth / imageWidth, scaleY: displayHeight / imageHeight };
}
