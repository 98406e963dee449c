import { describe, expect, it } from 'vitest';
import { brushCircleLook, crossHalfSide } from './brushCircle';

const widths = { pen: 4, highlighter: 12, effect: 30, eraserSize: 20 };

describe('the brush circle', () => {
  it.each([
    ['pen', 'full', 2, false, false, { diameter: 8, border: '1px solid #d1d5db', cross: false }],
    ['highlighter', 'full', 0.5, false, false, { diameter: 6, border: '1px solid #d1d5db', cross: false }],
    ['blur', 'full', 1, false, false, { diameter: 30, border: '1px solid rgba(59, 130, 246, 0.5)', cross: false }],
    ['pixelate', 'full', 1, true, false, { diameter: 30, border: '1px solid #ef4444', cross: true }],
    ['redact', 'full', 2, true, true, { diameter: 60, border: '1px solid rgba(0, 0, 0, 0.5)', cross: false }],
    ['eraser', 'partial', 4, false, false, { diameter: 40, border: '1.5px solid #888888', cross: false }],
  ])('%s (%s eraser) at s = %f', (tool, mode, s, needImage, overImage, look) => {
    expect(brushCircleLook(tool, mode, widths, s, needImage, overImage)).toMatchObject(look);
  });

  it('shows none for the full eraser and other tools', () => {
    expect(brushCircleLook('eraser', 'full', widths, 1)).toBeNull();
    expect(brushCircleLook('select', 'full', widths, 1)).toBeNull();
  });

  it('draws the cross in a square of at least 8', () => {
    expect(crossHalfSide(10)).toBe(4);
    expect(crossHalfSide(60)).toBe(15);
  });
});
