// The editor mode's frame. The editor itself (its title bar, canvas, zoom and export providers,
// watermark dialog) is built by the editor feature.
import { SettingsDialog } from '../../settings';
import { EmptyState } from '../../launcher';
import { useScreenshot } from '../../modes';
import { TitleBarSeam } from '../seams';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

export default function EditorView() {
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
        <TitleBarSeam title="Editor" onBack={() => void flow.switchToCompactMode()} />
        <main data-no-drag style={{ flex: 1, display: 'flex', minHeight: 0 }}>
          {loaded ? (
            // EDITOR SEAM: `ScreenshotDisplay` of the editor feature draws the screenshot and its items.
            <img
              src={flow.screenshot!.dataUrl}
              alt=""
              style={{ maxWidth: '100%', maxHeight: '100%', margin: 'auto', objectFit: 'contain' }}
            />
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
