// The generator's script hashes and table on a small fixture folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';

const generator = process.env.VANTOREL_GENERATOR;

function fixture() {
  const root = mkdtempSync(join(tmpdir(), 'vantorel-gen-'));
  const dist = join(root, 'dist');
  mkdirSync(join(dist, 'assets'), { recursive: true });
  writeFileSync(join(dist, 'index.html'), '<!doctype html><title>x</title>');
  writeFileSync(join(dist, 'assets', 'lf.js'), 'console.log(1);\nconsole.log(2);\n');
  writeFileSync(join(dist, 'gif.worker.js'), 'a();\r\nb();\rc();\r\n');
  writeFileSync(join(dist, 'assets', 'Zeta.js'), 'z();\n');
  writeFileSync(join(dist, 'font.woff2'), Buffer.from([0x77, 0x4f, 0x46, 0x32, 1, 2, 3]));
  return { root, dist, out: join(root, 'out') };
}

const sha = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;

test('hashes normalise CR LF and lone CR, in case-insensitive key order', () => {
  const { root, dist, out } = fixture();
  try {
    execFileSync('node', [generator, dist, out], { stdio: 'pipe' });
    const table = readFileSync(join(out, 'assets_table.cpp'), 'utf8');
    const hashes = [...table.matchAll(/\{"(\/[^"]+\.js)", "('sha256-[^']+')"\}/g)].map((m) => [m[1], m[2]]);
    assert.deepEqual(hashes.map((h) => h[0]), ['/assets/lf.js', '/assets/Zeta.js', '/gif.worker.js']);
    assert.equal(hashes[0][1], sha('console.log(1);\nconsole.log(2);\n'));
    assert.equal(hashes[2][1], sha('a();\nb();\nc();\n'));
    assert.notEqual(hashes[2][1], sha('a();\r\nb();\rc();\r\n'));
    for (const [, h] of hashes) assert.equal(h.length, 53);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('every file is one brotli stream at its offset', () => {
  const { root, dist, out } = fixture();
  try {
    execFileSync('node', [generator, dist, out], { stdio: 'pipe' });
    const blob = readFileSync(join(out, 'assets.bin'));
    const table = readFileSync(join(out, 'assets_table.cpp'), 'utf8');
    const rows = [...table.matchAll(/\{"(\/[^"]+)", (\d+)u, (\d+)u, (\d+)u\}/g)];
    assert.equal(rows.length, 5);
    const keys = rows.map((r) => r[1]);
    assert.deepEqual(keys, [...keys].sort());
    for (const [, key, off, size, decoded] of rows) {
      const bytes = brotliDecompressSync(blob.subarray(Number(off), Number(off) + Number(size)));
      assert.equal(bytes.length, Number(decoded));
      assert.deepEqual(bytes, readFileSync(join(dist, key.slice(1))));
    }
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('a dist folder without index.html is refused', () => {
  const root = mkdtempSync(join(tmpdir(), 'vantorel-gen-'));
  try {
    assert.throws(() => execFileSync('node', [generator, root, join(root, 'out')], { stdio: 'pipe' }));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
