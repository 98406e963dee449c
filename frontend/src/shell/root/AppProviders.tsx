// The provider nest of the main window, outermost first; each provider sees those outside it.
import type { ReactNode } from 'react';
import { ShapeProvider } from '../../engine/store';
import { ToolProvider } from '../../engine/tools';
import { HotkeyProvider } from '../hotkeys';
import { ScreenshotProvider } from '../modes';
import { AppOptionsProvider } from '../options';
import { OcrSeam, WatermarkSeam } from './seams';

export function AppProviders({ children }: { children?: ReactNode }) {
  return (
    <AppOptionsProvider>
      <WatermarkSeam>
        <HotkeyProvider>
          <ToolProvider kind="editor">
            <ShapeProvider kind="editor">
              <WatermarkSeam>
                <ToolProvider kind="whiteboard">
                  <ShapeProvider kind="whiteboard">
                    <ScreenshotProvider>
                      <OcrSeam>{children}</OcrSeam>
                    </ScreenshotProvider>
                  </ShapeProvider>
                </ToolProvider>
              </WatermarkSeam>
            </ShapeProvider>
          </ToolProvider>
        </HotkeyProvider>
      </WatermarkSeam>
    </AppOptionsProvider>
  );
}
