// The editor mode's frame around the editor feature's view, inside its zoom and export providers.
import { useMemo } from 'react';
import {
  CanvasExportProvider,
  CopyButton,
  EditorHostProvider,
  ScreenshotDisplay,
  ZoomProvider,
  type EditorHost,
  type ImageTextOptions,
} from '../../../editor';
import { useEditorOcr } from '../../../ocr';
import { SettingsDialog } from '../../settings';
import { EmptyState } from '../../launcher';
import { useScreenshot, type ScreenshotContextValue } from '../../modes';
import { TitleBarSeam } from '../seams';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

/** The capture flow as the editor sees it. */
export function editorHostOf(flow: ScreenshotContextValue): EditorHost {
  return {
    screenshot: flow.screenshot,
    currentScreenshot: () => flow.flow.get().screenshot,
    isCapturing: flow.isCapturing,
    captureError: flow.captureError,
    watermarkApplied: flow.watermarkApplied,
    isScreenAnnotationOpen: flow.isScreenAnnotationOpen,
    updateScreenshot: flow.updateScreenshot,
    startScreenAnnotation: flow.startScreenAnnotation,
    switchToWhiteboardMode: flow.switchToWhiteboardMode,
    useImageText: useScreenshotText,
  };
}

const NO_ATTACHMENTS: [] = [];

// The editor reads the text of its screenshot through the app's text recognition.
function useScreenshotText(o: ImageTextOptions) {
  return useEditorOcr({ ...o, attachments: NO_ATTACHMENTS });
}

export default function EditorView() {
  const flow = useScreenshot();
  const host = useMemo(() => editorHostOf(flow), [flow]);
  return (
    <EditorHostProvider host={host}>
      <ZoomProvider>
        <CanvasExportProvider>
          <EditorFrame />
        </CanvasExportProvider>
      </ZoomProvider>
    </EditorHostProvider>
  );
}

function EditorFrame() {
  const flow = useScreenshot();
  const loaded = flow.screenshot !== null;
  return (
    <div style={{ position: 'fixed', inset: 0, background: 'transparent', display: 'flex' }}>
      <div
        style={{
          flex: 1,
          display: 'flex',
          flexDirection: 'column',
          ...(loaded
            ? {
                background: '#FDFDFD',
                border: '1px solid rgba(0, 0, 0, 0.1)',
                boxShadow: '0 4px 24px rgba(0, 0, 0, 0.15)',
                borderRadius: theme.radius.card,
              }
            : {}),
        }}
      >
        <TitleBarSeam title="Editor" onBack={() => void flow.switchToCompactMode()}>
          {loaded && <CopyButton />}
        </TitleBarSeam>
        <main data-no-drag style={{ flex: 1, display: 'flex', minHeight: 0 }}>
          {loaded || flow.isCapturing || flow.captureError ? <ScreenshotDisplay /> : <EmptyState />}
        </main>
        <SettingsDialog />
      </div>
      <Veil raised={flow.isTransitioning} />
      {flow.isPreCapture && (
        <div style={{ position: 'fixed', inset: 0, background: 'rgba(0, 0, 0, 0.4)', zIndex: 9998 }} />
      )}
    </div>
  );
}
