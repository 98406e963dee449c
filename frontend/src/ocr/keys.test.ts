import { describe, expect, it } from 'vitest';
import { dataUrlFingerprint, ocrDisplayScale, ocrSourceKey } from './keys';

describe('keys and fingerprints', () => {
  it('names a source by kind and id', () => {
    expect(ocrSourceKey('whiteboard-image', 'img-3')).toBe('whiteboard-image:img-3');
  });

  it('tells apart equal-length data URLs that share their whole header', () => {
    // Two JPEGs of the same byte length differ only far behind the first 64 characters.
    const head = 'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDA';
    const a = head + 'A'.repeat(5000) + 'QUJD';
    const b = head + 'A'.repeat(5000) + 'QUJE';
    expect(a.length).toBe(b.length);
    expect(dataUrlFingerprint(a)).not.toBe(dataUrlFingerprint(b));
    expect(dataUrlFingerprint(a)).toBe(dataUrlFingerprint(`${a}`));
    expect(dataUrlFingerprint(a).startsWith(`${a.length}:`)).toBe(true);
  });

  it('tells apart a swap of two characters', () => {
    expect(dataUrlFingerprint('data:image/png;base64,ABCD')).not.toBe(dataUrlFingerprint('data:image/png;base64,BACD'));
  });

  it.each([
    [[400, 300, 800, 600], { scaleX: 0.5, scaleY: 0.5 }],
    [[400, 300, 0, 600], { scaleX: 1, scaleY: 1 }],
    [[400, 300, 800, -1], { scaleX: 1, scaleY: 1 }],
  ] as const)('display scale of %o', (args, expected) => {
    expect(ocrDisplayScale(...(args as unknown as Parameters<typeof ocrDisplayScale>))).toEqual(expected);
  });
});
