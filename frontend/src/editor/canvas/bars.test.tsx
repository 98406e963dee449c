import { describe, expect, it } from 'vitest';
import { renderToString } from 'react-dom/server';
import { shapeAt, penAt } from '../../engine/model/testing';
import { testStore } from '../../engine/store/testing';
import { attachmentSide, digitsOnly, overlayDeleteAt, selectionBox } from './bars';
import { ImageAttachmentToolbar } from './ImageAttachmentToolbar';
import { MultiSelectionBar } from './MultiSelectionBar';

const labels = (html: string) => [...html.matchAll(/aria-label="([^"]+)"/g)].map((m) => m[1]);

describe('selection bars', () => {
  it('hangs the several-items bar on the box around all of them, strokes by their width', () => {
    const a = shapeAt('a', 1, { x: 100, y: 200, width: 50, height: 40 });
    const b = shapeAt('b', 2, { x: 400, y: 120, width: 10, height: 10 });
    const stroke = penAt('p', 3, {
      width: 10,
      points: [
        { x: 300, y: 500, pressure: 0.5, timestamp: 0 },
        { x: 320, y: 520, pressure: 0.5, timestamp: 1 },
      ],
    });
    expect(selectionBox([a, b])).toEqual({ x: 100, y: 120, width: 310, height: 120 });
    expect(selectionBox([a, stroke])).toEqual({ x: 100, y: 200, width: 225, height: 325 });
    expect(selectionBox([])).toBeNull();
  });

  it.each([
    ['20', 20],
    ['10000', 10000],
    [' 640 ', 640],
    ['15', null],
    ['12000', null],
    ['', null],
    ['1e3', null],
    ['-30', null],
  ])('takes %j as an attachment side: %j', (text, side) => {
    expect(attachmentSide(text)).toBe(side);
  });

  it('lets only digits into the size fields', () => {
    expect(digitsOnly('12a3.5')).toBe('1235');
  });

  it('puts an inset or spotlight delete button 8 right of and 16 above the top-right corner', () => {
    expect(overlayDeleteAt({ right: 500, top: 100 })).toEqual({ left: 508, top: 84 });
  });

  it('offers the count, duplicate, order and delete for several items, and size, opacity and delete for an image', () => {
    const store = testStore('editor');
    const multi = renderToString(
      <MultiSelectionBar store={store} count={3} position={{ x: 300, y: 300 }} onDuplicated={() => {}} />,
    );
    expect(multi).toContain('3<!-- --> selected');
    expect(labels(multi)).toEqual(['Duplicate', 'Bring Forward', 'Send Backward', 'Delete 3 items']);
    const id = store.addScreenshotImage({
      type: 'screenshot-image',
      x: 10,
      y: 20,
      width: 300,
      height: 200,
      rotation: 0,
      opacity: 70,
      dataUrl: 'data:image/png;base64,',
    });
    const image = store.getState().screenshotImages.find((i) => i.id === id)!;
    const bar = renderToString(<ImageAttachmentToolbar store={store} image={image} position={{ x: 10, y: 300 }} />);
    expect(labels(bar)).toEqual(['Width (px)', 'Height (px)', 'Opacity', 'Delete']);
    expect(bar).toContain('value="300"');
    expect(bar).toContain('70<!-- -->%');
  });
});
