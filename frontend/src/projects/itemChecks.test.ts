import { describe, expect, it } from 'vitest';
import { readScreenshotProject, readVideoAnnotationProject, readWhiteboardProject } from '.';
import { penAt, shapeAt, textAt } from '../engine/model/testing';
import { testStore } from '../engine/store/testing';
import { gzipText } from './gzip';
import { checkProjectItems, MAX_PROJECT_ITEMS } from './itemChecks';
import { screenshotArgs, videoArgs, whiteboardArgs } from './testing';
import { FILE_FORMAT_ID } from './whiteboardFile';

/** A whiteboard file written by hand, as a hostile or damaged one would be: a few hundred bytes. */
async function whiteboardFile(items: Record<string, unknown>, canvas: unknown = { zoom: 1, panX: 0, panY: 0 }) {
  const lists = {
    shapes: [],
    penStrokes: [],
    highlighterStrokes: [],
    lineStrokes: [],
    arrowStrokes: [],
    textItems: [],
    whiteboardImages: [],
    effectRegions: [],
    ...items,
  };
  const stamp = new Date(0).toISOString();
  const envelope = { format: FILE_FORMAT_ID, version: 1, createdAt: stamp, modifiedAt: stamp, canvas, items: lists };
  return gzipText(JSON.stringify(envelope));
}

const rect = (over: Record<string, unknown>) => ({ ...shapeAt('drawable_1_1', 1), ...over });
const pen = (over: Record<string, unknown>) => ({ ...penAt('drawable_2_1', 2), ...over });
const text = (over: Record<string, unknown>) => ({ ...textAt('drawable_3_1', 3), ...over });

describe('item checks on loaded project files', () => {
  it.each([
    {
      name: 'a width of 1e308',
      items: { shapes: [rect({ width: 1e308 })] },
      says: 'shapes[0].width must be a number from -10,000,000 to 10,000,000, found 1e+308',
    },
    { name: 'a number given as text', items: { shapes: [rect({ x: '12' })] }, says: 'shapes[0].x must be a number' },
    {
      name: 'points that are not a list',
      items: { penStrokes: [pen({ points: { x: 1, y: 2 } })] },
      says: 'penStrokes[0].points must be a list, found an object',
    },
    {
      name: 'a point without y',
      items: { penStrokes: [pen({ points: [{ x: 1, y: 1 }, { x: 1 }] })] },
      says: 'penStrokes[0].points[1].y is missing',
    },
    {
      name: 'a point at 1e300',
      items: { penStrokes: [pen({ points: [{ x: 1e300, y: 0, pressure: 0.5, timestamp: 0 }] })] },
      says: 'penStrokes[0].points[0].x must be a number',
    },
    {
      name: 'a text at fontSize 1e6',
      items: { textItems: [text({ text: 'W'.repeat(100), fontSize: 1e6 })] },
      says: 'textItems[0].fontSize must be a number from 0 to 2000, found 1000000',
    },
    {
      name: 'a text of 100,000 characters',
      items: { textItems: [text({ text: 'W'.repeat(100_000) })] },
      says: 'textItems[0].text must be a text of at most 50,000 characters, found 100,000',
    },
    {
      name: 'a text that is a number',
      items: { textItems: [text({ text: 42 })] },
      says: 'textItems[0].text must be a text, found 42',
    },
    { name: 'a shape without an id', items: { shapes: [rect({ id: undefined })] }, says: 'shapes[0].id is missing' },
    {
      name: 'a fill that is text',
      items: { shapes: [rect({ fill: 'red' })] },
      says: 'shapes[0].fill must be an object, found "red"',
    },
    {
      name: 'a gradient stop at NaN-like null',
      items: {
        shapes: [
          rect({
            fill: {
              type: 'gradient',
              color: '#000000',
              gradient: { angle: 0, stops: [{ color: '#000000', position: null }] },
            },
          }),
        ],
      },
      says: 'shapes[0].fill.gradient.stops[0].position must be a number',
    },
    {
      name: 'a bold flag as text',
      items: { textItems: [text({ bold: 'yes' })] },
      says: 'textItems[0].bold must be true or false, found "yes"',
    },
    { name: 'an item that is a list', items: { shapes: [[1, 2]] }, says: null },
    {
      name: 'an image pointing at the network',
      items: {
        whiteboardImages: [
          {
            id: 'i',
            type: 'image',
            zIndex: 1,
            x: 0,
            y: 0,
            width: 1,
            height: 1,
            rotation: 0,
            opacity: 100,
            dataUrl: 'https://example.com/a.png',
          },
        ],
      },
      says: 'This project holds an image that is not a PNG, JPEG or WebP data URL.',
    },
    {
      name: 'an SVG image',
      items: {
        whiteboardImages: [
          {
            id: 'i',
            type: 'image',
            zIndex: 1,
            x: 0,
            y: 0,
            width: 1,
            height: 1,
            rotation: 0,
            opacity: 100,
            dataUrl: 'data:image/svg+xml;base64,PHN2Zz4=',
          },
        ],
      },
      says: 'This project holds an image that is not a PNG, JPEG or WebP data URL.',
    },
  ])('refuses $name, naming it', async ({ items, says }) => {
    const error = await readWhiteboardProject(await whiteboardFile(items)).then(
      () => null,
      (e: unknown) => e as Error,
    );
    expect(error).toBeInstanceOf(Error);
    if (says) expect(error?.message).toContain(says);
    else expect(error?.message).toBe('Invalid file format. This file is not a valid .halvorne whiteboard file.');
  });

  it.each([
    { name: 'zoom 0', canvas: { zoom: 0, panX: 0, panY: 0 } },
    { name: 'pan at 1e308', canvas: { zoom: 1, panX: 1e308, panY: 0 } },
  ])('refuses a view with $name', async ({ canvas }) => {
    await expect(readWhiteboardProject(await whiteboardFile({}, canvas))).rejects.toThrow(
      /^This project's view cannot be restored: canvas\./,
    );
  });

  it('refuses more items than the cap, saying how many', async () => {
    const many = Array.from({ length: MAX_PROJECT_ITEMS + 1 }, (_, i) => ({ id: `p${i}`, type: 'pen', points: [] }));
    expect(() => checkProjectItems({ penStrokes: many }, ['penStrokes'])).toThrow(
      'This project holds 100,001 items; at most 100,000 can be opened.',
    );
    expect(() => checkProjectItems({ penStrokes: many.slice(1) }, ['penStrokes'])).not.toThrow();
  });

  it('loads a 1e6 x 1e6 rectangle quickly, and its index stays small', async () => {
    const file = await whiteboardFile({ shapes: [rect({ x: -5e5, y: -5e5, width: 1e6, height: 1e6 })] });
    const started = performance.now();
    const project = await readWhiteboardProject(file);
    const store = testStore('whiteboard');
    store.loadWhiteboardData(project.items);
    expect(performance.now() - started).toBeLessThan(2_000);
    expect(store.spatialIndex.large.size).toBe(1);
    expect(store.spatialIndex.cells.size).toBe(0);
    expect(store.spatialIndex.queryPoint(123_456, -98_765)).toEqual(['drawable_1_1']);
  });

  it('keeps what the app itself writes, in every kind', async () => {
    const { encodeScreenshotProject, encodeVideoAnnotationProject, encodeWhiteboardProject } = await import('.');
    await expect(readWhiteboardProject(await encodeWhiteboardProject(whiteboardArgs()))).resolves.toBeTruthy();
    await expect(readScreenshotProject(await encodeScreenshotProject(screenshotArgs()))).resolves.toBeTruthy();
    await expect(
      readVideoAnnotationProject(await encodeVideoAnnotationProject(videoArgs()), { fileExists: async () => true }),
    ).resolves.toBeTruthy();
  });

  it('refuses a bad item in screenshot and video projects too', async () => {
    const { encodeScreenshotProject, encodeVideoAnnotationProject } = await import('.');
    const bad = { textItems: [text({ fontSize: 1e6 })] };
    await expect(
      readScreenshotProject(await encodeScreenshotProject({ ...screenshotArgs(), ...bad } as never)),
    ).rejects.toThrow('textItems[0].fontSize must be a number');
    await expect(
      readVideoAnnotationProject(await encodeVideoAnnotationProject({ ...videoArgs(), ...bad } as never), {
        fileExists: async () => true,
      }),
    ).rejects.toThrow('textItems[0].fontSize must be a number');
  });
});
