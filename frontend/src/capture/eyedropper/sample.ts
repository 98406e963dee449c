// The magnifier's sample text: two hexadecimal digits per channel (red, green, blue) for each
// pixel, row by row. Decoded through a lookup table because it arrives on every cursor move.

const HEX_VALUE = (() => {
  const table = new Int16Array(128).fill(-1);
  for (let i = 0; i < 10; i++) table[48 + i] = i;
  for (let i = 0; i < 6; i++) {
    table[65 + i] = 10 + i;
    table[97 + i] = 10 + i;
  }
  return table;
})();

function digit(text: string, index: number): number {
  const code = text.charCodeAt(index);
  return code < 128 ? HEX_VALUE[code] : -1;
}

/** RGBA bytes of `side` × `side` opaque pixels; null when the text is too short or not hexadecimal. */
export function decodeSample(text: string, side: number): Uint8ClampedArray | null {
  if (!Number.isInteger(side) || side <= 0) return null;
  const count = side * side;
  if (text.length < count * 6) return null;
  const out = new Uint8ClampedArray(count * 4);
  for (let p = 0; p < count; p++) {
    for (let c = 0; c < 3; c++) {
      const hi = digit(text, p * 6 + c * 2);
      const lo = digit(text, p * 6 + c * 2 + 1);
      if (hi < 0 || lo < 0) return null;
      out[p * 4 + c] = hi * 16 + lo;
    }
    out[p * 4 + 3] = 255;
  }
  return out;
}

export interface SampleMessage {
  data: string;
  side: number;
  hex: string;
}

type Listener = (message: SampleMessage) => void;

/**
 * Carries the back end's calls to the page. The back end may call before React has mounted the
 * view; the last message is kept and handed to the view when it subscribes.
 */
export function createSampleChannel() {
  let last: SampleMessage | null = null;
  const listeners = new Set<Listener>();
  return {
    publish(message: SampleMessage) {
      last = message;
      for (const l of listeners) l(message);
    },
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      if (last) listener(last);
      return () => listeners.delete(listener);
    },
  };
}
