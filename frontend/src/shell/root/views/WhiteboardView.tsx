// The whiteboard mode's frame: the whiteboard feature's header and view, wired to the main
// window's capture flow, hotkeys and options.
import { useMemo } from 'react';
import { useWhiteboardShapes } from '../../../engine/store';
import { WhiteboardDisplay, WhiteboardHeader, WhiteboardHostProvider, type WhiteboardHost } from '../../../whiteboard';
import { useHotkeys } from '../../hotkeys';
import { useAppOptions } from '../../options';
import { SettingsDialog } from '../../settings';
import { useScreenshot } from '../../modes';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

export default function WhiteboardView() {
  const flow = useScreenshot();
  const hotkeys = useHotkeys();
  const { settings } = useAppOptions();
  const { allDrawables } = useWhiteboardShapes();
  const host = useMemo<WhiteboardHost>(
    () => ({
      capture: {
        fullshot: flow.captureScreen,
        multiscreen: flow.captureEveryMonitor,
        custom: flow.captureRectangle,
        circle: flow.captureCircle,
        lasso: flow.captureLasso,
        scrolling: flow.captureScrolling,
      },
      switchToCompactMode: flow.switchToCompactMode,
      switchBackToEditor: flow.switchBackToEditor,
      startScreenAnnotation: (options) =>
        flow.isScreenAnnotationOpen ? flow.stopScreenAnnotation() : flow.startScreenAnnotation(options),
      isScreenAnnotationOpen: flow.isScreenAnnotationOpen,
      appMode: flow.appMode,
      shortcutOf: (id) => hotkeys.hotkeys.find((entry) => entry.id === id)?.shortcut ?? '',
      openSettings: hotkeys.openSettings,
      options: settings,
    }),
    [flow, hotkeys, settings],
  );
  return (
    <WhiteboardHostProvider host={host}>
      <div
        style={{
          position: 'fixed',
          inset: 0,
          display: 'flex',
          flexDirection: 'column',
          background: theme.color.panel,
          borderRadius: theme.radius.card,
          overflow: 'hidden',
        }}
      >
        <WhiteboardHeader />
        <main
          data-no-drag
          data-testid="whiteboard-surface"
          data-items={allDrawables.length}
          style={{ flex: 1, minHeight: 0, position: 'relative' }}
        >
          <WhiteboardDisplay settling={flow.isTransitioning} />
        </main>
        <SettingsDialog />
        <Veil raised={flow.isTransitioning} />
      </div>
    </WhiteboardHostProvider>
  );
}
