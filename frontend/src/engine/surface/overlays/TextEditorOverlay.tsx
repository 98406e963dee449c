// The in-place editors of a text item or a shape's text, placed over the canvas through the
// surface's mapping and sized with its view scale.
import { ShapeTextEditor, TextItemEditor } from '../../text';
import type { SurfaceController } from '../controller';

export function TextEditorOverlay({
  controller,
  variant,
}: {
  controller: SurfaceController;
  variant: 'editor' | 'whiteboard';
}) {
  const editing = controller.text.editing;
  if (!editing) return null;
  const state = controller.store.getState();
  const s = controller.scale;
  if (editing.kind === 'text') {
    const item = state.textItems.find((t) => t.id === editing.id);
    if (!item) return null;
    return (
      <TextItemEditor
        item={item}
        scale={s}
        baselineOnScreen={controller.toScreen({ x: item.x, y: item.y })}
        value={editing.buffer}
        onInput={(value) => controller.text.type(value)}
        onCommit={(leaveTool) => {
          controller.text.commit(leaveTool);
          // In the editor, Enter, Escape and leaving the editor all end on the select tool.
          if (variant === 'editor') controller.options.tools.actions.setSelectedTool('select');
        }}
        selectAll={!editing.justCreated}
      />
    );
  }
  const shape = state.shapes.find((sh) => sh.id === editing.id);
  if (!shape) return null;
  const at = controller.toScreen({ x: shape.x, y: shape.y });
  return (
    <ShapeTextEditor
      key={shape.id}
      shape={shape}
      screenBox={{ x: at.x, y: at.y, width: shape.width * s, height: shape.height * s }}
      scale={s}
      variant={variant}
      onCommit={(buffer) => {
        controller.text.type(buffer);
        controller.text.commit(true);
      }}
    />
  );
}
