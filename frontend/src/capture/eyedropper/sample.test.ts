import { describe, expect, it } from 'vitest';
import { createSampleChannel, decodeSample } from './sample';

describe('decodeSample', () => {
  it('reads two digits per channel in either letter case and makes every pixel opaque', () => {
    expect(Array.from(decodeSample('0aabff0AABFF', 1) ?? [])).toEqual([10, 171, 255, 255]);
    const two = decodeSample('ff000000ff000000ff' + 'ffffff', 2);
    expect(Array.from(two ?? [])).toEqual([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]);
  });

  it.each([
    ['too short', '0aabf', 1],
    ['not hexadecimal', '0aabgg', 1],
    ['a character beyond ASCII', '0aab\u00ff0', 1],
    ['no pixels', '', 0],
  ])('refuses %s', (_name, text, side) => {
    expect(decodeSample(text as string, side as number)).toBeNull();
  });

  it('decodes a full 11 × 11 sample and puts the centre at index 60', () => {
    const text = Array.from({ length: 121 }, (_, i) => (i === 60 ? '0aabff' : '000000')).join('');
    const pixels = decodeSample(text, 11);
    expect(pixels?.length).toBe(484);
    expect(Array.from(pixels!.slice(240, 244))).toEqual([10, 171, 255, 255]);
  });
});

describe('createSampleChannel', () => {
  it('hands the last message to a late subscriber and stops after unsubscribing', () => {
    const channel = createSampleChannel();
    channel.publish({ data: 'a', side: 1, hex: '#000001' });
    channel.publish({ data: 'b', side: 1, hex: '#000002' });
    const seen: string[] = [];
    const stop = channel.subscribe((m) => seen.push(m.hex));
    channel.publish({ data: 'c', side: 1, hex: '#000003' });
    stop();
    channel.publish({ data: 'd', side: 1, hex: '#000004' });
    expect(seen).toEqual(['#000002', '#000003']);
  });
});
