import { describe, expect, it } from 'vitest';
import { renderToString } from 'react-dom/server';
import type { ReactNode } from 'react';
import { ShapeProvider } from '../store/ShapeContext';
import { box, line, testStore } from '../store/testing';
import { ArrowOptionsPopover } from './ArrowOptionsPopover';
import { LineOptionsPopover } from './LineOptionsPopover';
import { ShapeOptionsPopover } from './ShapeOptionsPopover';

const labels = (html: string) => [...html.matchAll(/aria-label="([^"]+)"/g)].map((m) => m[1]);

describe('item option bars', () => {
  const store = testStore('whiteboard');
  const shape = store.addShape(box(0, 0));
  const arrow = store.addArrowStroke({ ...line(), type: 'arrow', headType: 'standard' } as never);
  const ln = store.addLineStroke(line());
  const inStore = (node: ReactNode) =>
    renderToString(
      <ShapeProvider kind="whiteboard" store={store}>
        {node}
      </ShapeProvider>,
    );
  const at = { x: 300, y: 40 };

  it.each([
    [
      'shape',
      <ShapeOptionsPopover shapeId={shape} position={at} kind="whiteboard" />,
      ['Shape options', 'Shape type', 'Corner radius', 'Border Property', 'Fill color', 'More options', 'Delete'],
    ],
    [
      'arrow',
      <ArrowOptionsPopover arrowId={arrow} position={at} kind="whiteboard" />,
      ['Arrow options', 'Swap arrow sides', 'Arrow head', 'Color', 'Line style', 'Thickness', 'Delete'],
    ],
    [
      'line',
      <LineOptionsPopover lineId={ln} position={at} kind="whiteboard" />,
      ['Line options', 'Start style', 'Swap line sides', 'End cap', 'Color', 'Line style', 'Thickness', 'Delete'],
    ],
  ])('the whiteboard %s bar offers its buttons, 8 px from the top at the highest', (_kind, node, expected) => {
    const html = inStore(node);
    expect(labels(html)).toEqual(expected);
    expect(html).toMatch(/top:8px/);
  });

  const editorStore = testStore('editor');
  const inEditor = (node: ReactNode) =>
    renderToString(
      <ShapeProvider kind="editor" store={editorStore}>
        {node}
      </ShapeProvider>,
    );
  it.each([
    [
      'shape',
      () => <ShapeOptionsPopover shapeId={editorStore.addShape(box(0, 0))} position={at} />,
      ['Shape options', 'Shape type', 'Corner radius', 'Border Property', 'Fill color', 'Delete'],
    ],
    [
      'line',
      () => <LineOptionsPopover lineId={editorStore.addLineStroke(line())} position={at} />,
      ['Line options', 'Start cap', 'Flip direction', 'End cap', 'Color', 'Line style', 'Thickness', 'Delete'],
    ],
  ])('the editor %s bar has a grip and its own buttons', (_kind, node, expected) => {
    const html = inEditor(node());
    expect(labels(html)).toEqual(expected);
    expect(html).toContain('title="Drag to move"');
  });

  it('a bar whose item is gone renders nothing', () => {
    expect(inStore(<ShapeOptionsPopover shapeId="gone" position={at} kind="whiteboard" />)).toBe('');
    expect(inStore(<LineOptionsPopover lineId="gone" position={at} kind="whiteboard" />)).toBe('');
  });
});
