// Standard base64 with padding. Converted in slices: one `fromCharCode` over a whole image would
// overflow the call stack.
const SLICE = 32_768;

/** The engine's own converters, where it has them: a screenshot's megabytes convert many times faster. */
const native = Uint8Array as unknown as {
  fromBase64?: (text: string) => Uint8Array<ArrayBuffer>;
  prototype: { toBase64?: (this: Uint8Array) => string };
};

export function bytesToBase64(bytes: Uint8Array): string {
  if (typeof native.prototype.toBase64 === 'function') return native.prototype.toBase64.call(bytes);
  let binary = '';
  for (let at = 0; at < bytes.length; at += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(at, at + SLICE));
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  if (typeof native.fromBase64 === 'function') return native.fromBase64(text);
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}
