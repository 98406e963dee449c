// The editor's title bar, wired to the main window's capture state, hotkeys and options.
import { lazy, Suspense } from 'react';
import { WatermarkDialog } from '../../../editor';
import type { HeaderHost, ScreenshotHeaderProps } from '../../../editor/header/ScreenshotHeader';
import { useHotkeys } from '../../hotkeys';
import { Logo } from '../../launcher';
import { useScreenshot } from '../../modes';
import { useAppOptions } from '../../options';

const ScreenshotHeader = lazy(() => import('../../../editor/header/ScreenshotHeader'));

export function EditorTitleBar(props: Omit<ScreenshotHeaderProps, 'host'>) {
  const flow = useScreenshot();
  const hotkeys = useHotkeys();
  const { settings } = useAppOptions();
  const host: HeaderHost = {
    screenshot: flow.screenshot,
    watermarkApplied: flow.watermarkApplied,
    setWatermarkApplied: flow.setWatermarkApplied,
    updateScreenshot: flow.updateScreenshot,
    clearScreenshot: () => flow.flow.set({ screenshot: null, watermarkApplied: false }),
    switchToCompactMode: flow.switchToCompactMode,
    capture: {
      fullshot: flow.captureScreen,
      multiscreen: flow.captureEveryMonitor,
      custom: flow.captureRectangle,
      circle: flow.captureCircle,
      lasso: flow.captureLasso,
      scrolling: flow.captureScrolling,
      'screen-annotation': () =>
        flow.isScreenAnnotationOpen ? flow.stopScreenAnnotation() : flow.startScreenAnnotation(),
    },
    isScreenAnnotationOpen: flow.isScreenAnnotationOpen,
    shortcutOf: (id) => hotkeys.hotkeys.find((entry) => entry.id === id)?.shortcut ?? '',
    isSettingsOpen: hotkeys.isSettingsOpen,
    toggleSettings: () => (hotkeys.isSettingsOpen ? hotkeys.closeSettings() : hotkeys.openSettings()),
    options: settings,
    logo: <Logo size="small" />,
  };
  return (
    <Suspense fallback={<div style={{ height: 60, flexShrink: 0 }} />}>
      <ScreenshotHeader host={host} {...props} />
      <WatermarkDialog onApplied={() => flow.screenshot && flow.setWatermarkApplied(true)} />
    </Suspense>
  );
}
