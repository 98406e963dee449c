import { describe, expect, it } from 'vitest';
import { colourFromAddress } from './ColorToastPage';

describe('colourFromAddress', () => {
  it.each([
    ['?color=%230AABFF', '#0AABFF'],
    ['?color=%23ff00aa&x=1', '#ff00aa'],
    ['', null],
    ['?color=0AABFF', null],
    ['?color=%23GGGGGG', null],
    ['?color=%230AABFF%27)', null],
    ['?color=red', null],
  ])('%s gives %s', (search, colour) => {
    expect(colourFromAddress(search)).toBe(colour);
  });
});
