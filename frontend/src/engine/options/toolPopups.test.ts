import { describe, expect, it } from 'vitest';
import { colourText, parseColourText } from './itemOptions';
import { effectKeyBadges, notchEdge, sliderFill, toolPopupAnchor } from './toolPopups';

describe('the arrow colour as the colour dialog text', () => {
  it.each([
    ['#FF0000', 100, '#FF0000'],
    ['#ff0000', 50, '#FF000080'],
    ['00ff00', 25, '#00FF0040'],
    ['#123456', 0, '#12345600'],
    ['#123456', 99, '#123456FC'],
    ['#123456', 0.1, '#12345600'],
    ['#123456', -20, '#12345600'],
    ['#123456', 150, '#123456'],
  ])('%s at %d reads %s', (colour, opacity, text) => {
    expect(colourText(colour, opacity)).toBe(text);
  });

  const black = { color: '#000000', opacity: 100 };
  it.each([
    ['#00FF0040', { color: '#00FF00', opacity: 25 }],
    ['#00ff00', { color: '#00FF00', opacity: 100 }],
    ['abcdef', { color: '#ABCDEF', opacity: 100 }],
    ['abcdef80', { color: '#ABCDEF', opacity: 50 }],
    ['#ABCDEFFF', { color: '#ABCDEF', opacity: 100 }],
    ['#ABCDEF00', { color: '#ABCDEF', opacity: 0 }],
    ['#abc', black],
    ['#1234567', black],
    ['#123456789', black],
    ['#GG0000', black],
    ['##FF0000', black],
    [' #FF0000', black],
    ['', black],
    ['red', black],
  ])('%j gives %j', (text, value) => {
    expect(parseColourText(text)).toEqual(value);
  });

  it('every opacity survives the round trip through the text', () => {
    for (let opacity = 0; opacity <= 100; opacity++)
      expect(parseColourText(colourText('#336699', opacity))).toEqual({ color: '#336699', opacity });
  });
});

describe('tool popups', () => {
  it.each([
    ['MacIntel', ['⌘', 'B']],
    ['Win32', ['SHIFT', 'B']],
    ['Linux x86_64', ['SHIFT', 'B']],
    ['', ['SHIFT', 'B']],
  ])('on %j the blur row shows %j', (platform, badges) => {
    expect(effectKeyBadges('B', platform)).toEqual(badges);
  });

  const button = { x: 500, y: 900, width: 40, height: 40 };
  const subject = { x: 100, y: 300, width: 200, height: 100 };
  it.each([
    ['no rectangle: the button', null, null, button],
    ['a rectangle and nothing to avoid', subject, null, subject],
    ['an avoided area apart from it', subject, { x: 400, y: 300, width: 50, height: 50 }, subject],
    ['an avoided area only touching its edge', subject, { x: 100, y: 400, width: 200, height: 50 }, subject],
    [
      'an avoided area reaching above it: grown upward, not sideways',
      subject,
      { x: 0, y: 250, width: 600, height: 80 },
      { x: 100, y: 250, width: 200, height: 150 },
    ],
    [
      'an avoided area reaching below it',
      subject,
      { x: 150, y: 350, width: 20, height: 200 },
      { x: 100, y: 300, width: 200, height: 250 },
    ],
    ['an avoided area inside it: unchanged', subject, { x: 150, y: 320, width: 20, height: 20 }, subject],
  ])('anchor with %s', (_case, anchorRect, avoidRect, expected) => {
    expect(toolPopupAnchor(anchorRect, avoidRect, button)).toEqual(expected);
  });

  it('without a rectangle or a button there is nothing to place against', () => {
    expect(toolPopupAnchor(null, subject, null)).toBeNull();
  });

  it.each([
    [10, 0],
    [95, 1],
    [60, 50 / 85],
    [52.5, 0.5],
    [5, 0],
    [120, 1],
    [Number.NaN, 0],
  ])('a dimming of %d fills %d of the track', (value, fraction) => {
    expect(sliderFill(value, 10, 95)).toBeCloseTo(fraction, 9);
  });

  it.each([
    ['right', 'left'],
    ['top', 'bottom'],
    ['bottom', 'bottom'],
    ['left', 'bottom'],
  ] as const)('preferring %s puts the notch on the %s edge', (side, edge) => {
    expect(notchEdge(side)).toBe(edge);
  });
});
