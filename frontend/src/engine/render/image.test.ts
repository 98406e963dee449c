import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDrawableImageUrl } from './image';

describe('image data URLs', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/jpeg;base64,/9j/4AAQ', true],
    ['data:image/webp;base64,UklGR', true],
    ['data:image/gif;base64,R0lGOD', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['https://example.com/a.png', false],
    ['javascript:alert(1)', false],
    ['data:text/html,<script>', false],
    ['', false],
  ])('%s is drawn: %s', (url, drawn) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(isDrawableImageUrl(url)).toBe(drawn);
  });

  it('logs a refused URL once, however often it is asked about', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    for (let i = 0; i < 5; i++) isDrawableImageUrl('file:///etc/passwd');
    expect(warn).toHaveBeenCalledTimes(1);
  });
});
