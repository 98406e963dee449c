// Gzip for project files: the platform's compression streams where it has them (the web view,
// Node), fflate where it has not. Either reads what the other writes.
import { Gunzip, gzipSync, strToU8 } from 'fflate';

/** Largest decompressed text a project may hold. A 20 MB screenshot project is about 27 MB of
 *  text; the cap is far above any real project but stops a gzip bomb before memory runs out. */
export const MAX_PROJECT_TEXT_BYTES = 256 * 1024 * 1024;

export const PROJECT_TOO_LARGE_MESSAGE = 'This project is too large to open: it holds more than 256 MB of data.';

export class ProjectTooLargeError extends Error {
  override name = 'ProjectTooLargeError';
  constructor() {
    super(PROJECT_TOO_LARGE_MESSAGE);
  }
}

// Small input slices bound what one step may inflate (deflate expands at most about 1,032 times),
// so the cap is checked long before a bomb's output is built.
// A 10-byte header and an 8-byte trailer around the compressed data.
const GZIP_MIN_BYTES = 18;
const INPUT_SLICE = 16 * 1024;
// Yield to the page this often, so a large file never holds the interface for long.
const YIELD_AFTER_MS = 40;

export type GzipEngine = 'native' | 'script';

/** The platform's streams where there are some: in WebKitGTK, script compression of a 20 MB
 *  project holds the page for about two seconds, the native stream neither blocks nor takes as
 *  long. fflate (script) where there are none; both write a standard gzip member. */
export function defaultGzipEngine(): GzipEngine {
  return typeof CompressionStream === 'function' && typeof DecompressionStream === 'function' ? 'native' : 'script';
}

export function gzipText(text: string, zipper: GzipEngine = defaultGzipEngine()): Promise<Uint8Array> {
  return gzipBytes(strToU8(text), zipper);
}

export async function gzipBytes(bytes: Uint8Array, zipper: GzipEngine = defaultGzipEngine()): Promise<Uint8Array> {
  if (zipper === 'script') return gzipSync(bytes, { level: 6 });
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new CompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Inflates one gzip member with a ceiling on the output. Damaged data throws the inflater's
 *  error; output past `limit` throws `ProjectTooLargeError` as soon as it is reached. */
export async function gunzipBytes(
  bytes: Uint8Array,
  limit = MAX_PROJECT_TEXT_BYTES,
  streams: GzipEngine = defaultGzipEngine(),
): Promise<Uint8Array> {
  if (bytes.length < GZIP_MIN_BYTES) throw new Error('invalid gzip data');
  const chunks = streams === 'native' ? await inflateNative(bytes, limit) : await inflateScript(bytes, limit);
  let total = 0;
  for (const chunk of chunks) total += chunk.length;
  // An inflater may accept a stream cut right after its last block; the trailer's length field
  // (modulo 2^32) tells a whole file from a cut one.
  const n = bytes.length;
  const storedLength = (bytes[n - 4] | (bytes[n - 3] << 8) | (bytes[n - 2] << 16) | (bytes[n - 1] << 24)) >>> 0;
  if (storedLength !== total >>> 0) throw new Error('unexpected end of gzip data');
  if (chunks.length === 1) return chunks[0];
  const out = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    out.set(chunk, offset);
    offset += chunk.length;
  }
  return out;
}

// The platform's inflater turns each chunk it is given into output all at once, so it is fed
// small slices, one at a time as its output is taken: a bomb reaches the cap after a few slices
// instead of being inflated whole in one step.
async function inflateNative(bytes: Uint8Array, limit: number): Promise<Uint8Array[]> {
  const inflater = new DecompressionStream('gzip');
  const writer = inflater.writable.getWriter();
  const reader = inflater.readable.getReader();
  const feeding = (async () => {
    for (let at = 0; at < bytes.length; at += INPUT_SLICE) {
      await writer.ready;
      await writer.write(bytes.slice(at, Math.min(bytes.length, at + INPUT_SLICE)));
    }
    await writer.close();
  })();
  // A cancelled or failed read ends the feeding with an error that the read already reports.
  feeding.catch(() => undefined);
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      reader.cancel().catch(() => undefined);
      throw new ProjectTooLargeError();
    }
    chunks.push(value);
  }
  await feeding;
  return chunks;
}

async function inflateScript(bytes: Uint8Array, limit: number): Promise<Uint8Array[]> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  let ended = false;
  const stream = new Gunzip((chunk, final) => {
    total += chunk.length;
    if (total > limit) throw new ProjectTooLargeError();
    chunks.push(chunk);
    if (final) ended = true;
  });
  let lastYield = Date.now();
  for (let at = 0; at < bytes.length; at += INPUT_SLICE) {
    const end = Math.min(bytes.length, at + INPUT_SLICE);
    stream.push(bytes.subarray(at, end), end >= bytes.length);
    if (Date.now() - lastYield > YIELD_AFTER_MS) {
      await yieldToPage();
      lastYield = Date.now();
    }
  }
  if (!ended) throw new Error('unexpected end of gzip data');
  return chunks;
}

const utf8 = new TextDecoder('utf-8', { fatal: true });

export async function gunzipToText(
  bytes: Uint8Array,
  limit = MAX_PROJECT_TEXT_BYTES,
  streams?: GzipEngine,
): Promise<string> {
  return utf8.decode(await gunzipBytes(bytes, limit, streams));
}
