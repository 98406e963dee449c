// Gunzip with a ceiling on the unpacked size: a small hostile file must not expand into
// gigabytes and freeze the page. The input is fed in slices so the check runs as output grows.
import { Gunzip } from 'fflate';

/** Far above any real project (a 20 MB screenshot project unpacks to about 27 MB). */
export const MAX_UNPACKED_PROJECT_BYTES = 512 * 1024 * 1024;
const SLICE = 64 * 1024;

export class ProjectTooLargeError extends Error {
  constructor(limit: number) {
    super(`The file unpacks to more than ${Math.round(limit / (1024 * 1024))} MB.`);
    this.name = 'ProjectTooLargeError';
  }
}

export function gunzipCapped(bytes: Uint8Array, limit = MAX_UNPACKED_PROJECT_BYTES): Uint8Array {
  const parts: Uint8Array[] = [];
  let total = 0;
  const stream = new Gunzip((chunk) => {
    total += chunk.length;
    if (total > limit) throw new ProjectTooLargeError(limit);
    parts.push(chunk);
  });
  if (bytes.length === 0) throw new Error('The file is empty');
  for (let at = 0; at < bytes.length; at += SLICE) {
    const end = Math.min(bytes.length, at + SLICE);
    stream.push(bytes.subarray(at, end), end === bytes.length);
  }
  const out = new Uint8Array(total);
  let offset = 0;
  for (const p of parts) {
    out.set(p, offset);
    offset += p.length;
  }
  return out;
}
