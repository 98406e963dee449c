import { describe, expect, it } from 'vitest';
import { renderToString } from 'react-dom/server';
import { ShapeProvider, useShapes, useWhiteboardShapes } from './ShapeContext';
import { box, testStore } from './testing';

function EditorCount() {
  const { shapes, mode } = useShapes();
  return <i>{`${shapes.length}:${mode}`}</i>;
}

function WhiteboardOrder() {
  const { allDrawables } = useWhiteboardShapes();
  return <i>{allDrawables.map((d) => d.type).join(',')}</i>;
}

describe('store providers', () => {
  it.each([
    ['useShapes', EditorCount],
    ['useWhiteboardShapes', WhiteboardOrder],
  ])('%s outside its provider throws', (_, Consumer) => {
    expect(() => renderToString(<Consumer />)).toThrow('useShapes must be used within a ShapeProvider');
  });

  it('each hook reads its own kind of store', () => {
    const editor = testStore('editor');
    const whiteboard = testStore('whiteboard');
    editor.addShape(box(0, 0));
    whiteboard.addShape({ ...box(0, 0), type: 'circle' });
    const html = renderToString(
      <ShapeProvider store={editor}>
        <ShapeProvider store={whiteboard}>
          <EditorCount />|<WhiteboardOrder />
        </ShapeProvider>
      </ShapeProvider>,
    );
    expect(html).toContain('1:editor');
    expect(html).toContain('circle');
    expect(() =>
      renderToString(
        <ShapeProvider kind="whiteboard">
          <EditorCount />
        </ShapeProvider>,
      ),
    ).toThrow();
  });
});
