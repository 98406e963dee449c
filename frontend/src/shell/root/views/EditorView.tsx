// The editor mode's frame around the editor feature's view, inside its zoom and export providers.
import { useMemo } from 'react';
import {
  CanvasExportProvider,
  downloadImage,
  EditorHostProvider,
  exportImageWithShapes,
  ScreenshotDisplay,
  ZoomProvider,
  type EditorHost,
  type ImageTextOptions,
} from '../../../editor';
import { useEditorOcr } from '../../../ocr';
import { SettingsDialog } from '../../settings';
import { EmptyState } from '../../launcher';
import { useScreenshot, type ScreenshotContextValue } from '../../modes';
import { useShapes } from '../../../engine/store';
import { VideoAnnotator } from '../../../recording/VideoAnnotator';
import { createFrameFeed, type FrameFeed } from '../../../recording/frameFeed';
import { annotatedRecording } from './annotatedRecording';
import { EditorTitleBar } from './EditorTitleBar';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

/** The capture flow as the editor sees it; `liveFrame` carries a recording's frames. */
export function editorHostOf(flow: ScreenshotContextValue, liveFrame?: FrameFeed): EditorHost {
  return {
    liveFrame,
    screenshot: flow.screenshot,
    currentScreenshot: () => flow.flow.get().screenshot,
    isCapturing: flow.isCapturing,
    captureError: flow.captureError,
    watermarkApplied: flow.watermarkApplied,
    isScreenAnnotationOpen: flow.isScreenAnnotationOpen,
    videoAnnotating: annotatedRecording(flow) !== null,
    updateScreenshot: flow.updateScreenshot,
    startScreenAnnotation: flow.startScreenAnnotation,
    switchToWhiteboardMode: flow.switchToWhiteboardMode,
    useImageText: useScreenshotText,
  };
}

// The editor reads the text of its screenshot and its attached pictures through the app's text
// recognition.
function useScreenshotText(o: ImageTextOptions) {
  return useEditorOcr(o);
}

export default function EditorView() {
  const flow = useScreenshot();
  // One feed of frames for each recording opened for annotation.
  const recordingPath = annotatedRecording(flow)?.filePath ?? null;
  const feed = useMemo(() => (recordingPath ? createFrameFeed() : undefined), [recordingPath]);
  const host = useMemo(() => editorHostOf(flow, feed), [flow, feed]);
  return (
    <EditorHostProvider host={host}>
      <ZoomProvider>
        <CanvasExportProvider>
          <EditorFrame feed={feed} />
        </CanvasExportProvider>
      </ZoomProvider>
    </EditorHostProvider>
  );
}

function EditorFrame({ feed }: { feed?: FrameFeed }) {
  const flow = useScreenshot();
  const store = useShapes();
  const loaded = flow.screenshot !== null;
  const recording = annotatedRecording(flow);
  // The current frame with its annotations, saved as an image.
  const exportFrame = async () => {
    // The flow as it is now: the annotator has just written the frame shown into it.
    const shot = flow.flow.get().screenshot;
    if (!shot) return;
    const image = () =>
      exportImageWithShapes({
        image: shot.dataUrl,
        items: {
          shapes: store.shapes,
          penStrokes: store.penStrokes,
          highlighterStrokes: store.highlighterStrokes,
          lineStrokes: store.lineStrokes,
          arrowStrokes: store.arrowStrokes,
          textItems: store.textItems,
          effectRegions: store.effectRegions,
          screenshotImages: store.screenshotImages,
        },
      });
    await downloadImage(image, `frame-${Date.now()}.png`);
  };
  const display = loaded || flow.isCapturing || flow.captureError ? <ScreenshotDisplay /> : <EmptyState />;
  return (
    <div style={{ position: 'fixed', inset: 0, background: 'transparent', display: 'flex' }}>
      <div
        style={{
          flex: 1,
          display: 'flex',
          flexDirection: 'column',
          ...(loaded
            ? {
                background: theme.color.panel,
                border: '1px solid rgba(0, 0, 0, 0.1)',
                boxShadow: '0 4px 24px rgba(0, 0, 0, 0.15)',
                borderRadius: theme.radius.card,
              }
            : {}),
        }}
      >
        <EditorTitleBar recording={recording} />
        <main data-no-drag style={{ flex: 1, display: 'flex', minHeight: 0 }}>
          {recording ? (
            <VideoAnnotator
              key={recording.filePath}
              filePath={recording.filePath}
              durationMs={recording.durationMs}
              onExportMeta={recording.setExportMeta}
              feed={feed}
              onFrame={(dataUrl, width, height) => flow.updateScreenshot(dataUrl, width, height)}
              onExportFrame={() => void exportFrame().catch((e: unknown) => console.error('Export failed:', e))}
              stageStyle={{ maxWidth: '100%', maxHeight: '100%', margin: 'auto', objectFit: 'contain' }}
            >
              {display}
            </VideoAnnotator>
          ) : (
            display
          )}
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
