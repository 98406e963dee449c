// The overlay window's own item store and tool state, apart from the main window's.
import { ShapeProvider } from '../../engine/store';
import { ToolProvider } from '../../engine/tools';
import { AnnotationOverlayApp } from './AnnotationOverlayApp';

export function AnnotationOverlayPage() {
  return (
    <ToolProvider kind="editor">
      <ShapeProvider kind="editor">
        <AnnotationOverlayApp />
      </ShapeProvider>
    </ToolProvider>
  );
}
