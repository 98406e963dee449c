// The whiteboard mode's frame: the whiteboard feature's header and view, wired to the main
// window's capture flow, hotkeys and options.
import { useLayoutEffect, useMemo, useRef } from 'react';
import { EffectsPropertiesPanel } from '../../../engine/effects';
import { releaseCanvas } from '../../../engine/render/canvas2d';
import { useWhiteboardShapes } from '../../../engine/store';
import { useWhiteboardTool } from '../../../engine/tools';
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
  const tool = useWhiteboardTool();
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
  // Leaving the board gives its window-sized canvases back at once; the board itself lives in the
  // store and is drawn again on return.
  const frame = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const root = frame.current;
    return () => root?.querySelectorAll('canvas').forEach((canvas) => releaseCanvas(canvas));
  }, []);
  return (
    <WhiteboardHostProvider host={host}>
      <div
        ref={frame}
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
          {/* Sizes seen while the board is being left (the launcher's) are never shown with the
              drawing: they must not move the view the board keeps for its next entry. */}
          <WhiteboardDisplay settling={flow.isTransitioning || flow.appMode !== 'whiteboard'} />
        </main>
        {/* The effect tools' settings, opened by the effects menu or an effect key; choosing
            another tool clears the flag. */}
        {tool.isEffectPanelOpen && (
          <EffectsPropertiesPanel variant="whiteboard" onClose={() => tool.setEffectPanelOpen(false)} />
        )}
        <SettingsDialog />
        <Veil raised={flow.isTransitioning} />
      </div>
    </WhiteboardHostProvider>
  );
}
