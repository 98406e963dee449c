// The tile format a layer travels in to the back end.

/** The side of the square tiles a layer travels in (the back end's tile size). */
const LAYER_TILE = 16;

/**
 * A layer as its covered tiles alone: a count, the tile numbers (row by row), then each tile's
 * pixels. Annotations cover little of a frame, so this is a small part of the whole picture.
 */
export function packLayerTiles(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array {
  const across = Math.ceil(width / LAYER_TILE);
  const down = Math.ceil(height / LAYER_TILE);
  const covered: number[] = [];
  for (let ty = 0; ty < down; ty++) {
    const y1 = Math.min(height, (ty + 1) * LAYER_TILE);
    for (let tx = 0; tx < across; tx++) {
      const x0 = tx * LAYER_TILE;
      const x1 = Math.min(width, x0 + LAYER_TILE);
      let hit = false;
      for (let y = ty * LAYER_TILE; y < y1 && !hit; y++) {
        for (let i = (y * width + x0) * 4 + 3, end = (y * width + x1) * 4; i < end; i += 4) {
          if (rgba[i] !== 0) {
            hit = true;
            break;
          }
        }
      }
      if (hit) covered.push(ty * across + tx);
    }
  }
  const tileBytes = LAYER_TILE * LAYER_TILE * 4;
  const out = new Uint8Array(4 + covered.length * 4 + covered.length * tileBytes);
  const view = new DataView(out.buffer);
  view.setUint32(0, covered.length, true);
  covered.forEach((n, i) => view.setUint32(4 + i * 4, n, true));
  let at = 4 + covered.length * 4;
  for (const n of covered) {
    const x0 = (n % across) * LAYER_TILE;
    const y0 = Math.floor(n / across) * LAYER_TILE;
    const w = Math.min(LAYER_TILE, width - x0);
    for (let y = 0; y < LAYER_TILE && y0 + y < height; y++) {
      const from = ((y0 + y) * width + x0) * 4;
      out.set(rgba.subarray(from, from + w * 4), at + y * LAYER_TILE * 4);
    }
    at += tileBytes;
  }
  return out;
}
