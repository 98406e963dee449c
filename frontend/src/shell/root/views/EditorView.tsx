// The editor mode's frame. The editor itself (its title bar, canvas, zoom and export providers,
// watermark dialog) is built by the editor feature.
import { SettingsDialog } from '../../settings';
import { EmptyState } from '../../launcher';
import { useScreenshot } from '../../modes';
import { useShapes } from '../../../engine/store';
import { downloadImage, exportImageWithShapes } from '../../../editor';
import { VideoAnnotator } from '../../../recording/VideoAnnotator';
import { annotatedRecording } from './annotatedRecording';
import { EditorTitleBar } from './EditorTitleBar';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

export default function EditorView() {
  const flow = useScreenshot();
  const store = useShapes();
  const loaded = flow.screenshot !== null;
  const recording = annotatedRecording(flow);
  const imageStyle = { maxWidth: '100%', maxHeight: '100%', margin: 'auto', objectFit: 'contain' } as const;
  const exportFrame = async () => {
    if (!flow.screenshot) return;
    const { shapes, penStrokes, highlighterStrokes, lineStrokes, arrowStrokes, textItems } = store;
    const image = await exportImageWithShapes(
      flow.screenshot.dataUrl,
      shapes,
      penStrokes,
      highlighterStrokes,
      lineStrokes,
      arrowStrokes,
      textItems,
      [],
      store.effectRegions,
      store.screenshotImages,
    );
    await downloadImage(image, `frame-${Date.now()}.png`);
  };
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
        <EditorTitleBar recording={recording} />
        <main data-no-drag style={{ flex: 1, display: 'flex', minHeight: 0 }}>
          {recording ? (
            <VideoAnnotator
              key={recording.filePath}
              filePath={recording.filePath}
              durationMs={recording.durationMs}
              onExportMeta={recording.setExportMeta}
              onFrame={(dataUrl, width, height) => flow.updateScreenshot(dataUrl, width, height)}
              onExportFrame={() => void exportFrame().catch((e: unknown) => console.error('Export failed:', e))}
              stageStyle={imageStyle}
            >
              {loaded && <img src={flow.screenshot!.dataUrl} alt="" style={imageStyle} />}
            </VideoAnnotator>
          ) : loaded ? (
            // EDITOR SEAM: `ScreenshotDisplay` of the editor feature draws the screenshot and its items.
            <img src={flow.screenshot!.dataUrl} alt="" style={imageStyle} />
          ) : (
            <EmptyState />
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
