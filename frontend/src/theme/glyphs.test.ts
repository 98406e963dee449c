import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

// Debian's default desktop has no colour-emoji font: a pictograph written as text shows as an
// empty box there. The interface draws such icons from its icon set instead.
const PICTOGRAPH = /[\u{1F000}-\u{1FAFF}]/u;

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx$/.test(entry.name) && !/\.test\.tsx$/.test(entry.name) ? [path] : [];
  });
}

describe('glyphs the interface shows', () => {
  it('no component writes a pictograph that needs an emoji font', () => {
    const root = join(__dirname, '..');
    const found = sources(root).flatMap((file) =>
      readFileSync(file, 'utf8')
        .split('\n')
        .flatMap((line, i) => (PICTOGRAPH.test(line) ? [`${file.slice(root.length + 1)}:${i + 1}`] : [])),
    );
    expect(found).toEqual([]);
  });
});
