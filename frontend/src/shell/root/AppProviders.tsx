// The provider nest of the main window, outermost first; each provider sees those outside it.
import type { ReactNode } from 'react';
import { ShapeProvider } from '../../engine/store';
import { ToolProvider } from '../../engine/tools';
import { HotkeyProvider } from '../hotkeys';
import { ScreenshotProvider } from '../modes';
import { AppOptionsProvider } from '../options';
// Straight to the providers' modules: the features' front doors would bring the whole editor and
// recogniser into the launcher's first load.
import { WatermarkProvider } from '../../editor/watermark';
import { OcrProvider } from '../../ocr/OcrProvider';

export function AppProviders({ children }: { children?: ReactNode }) {
  return (
    <AppOptionsProvider>
      <WatermarkProvider variant="editor">
        <HotkeyProvider>
          <ToolProvider kind="editor">
            <ShapeProvider kind="editor">
              <WatermarkProvider variant="whiteboard">
                <ToolProvider kind="whiteboard">
                  <ShapeProvider kind="whiteboard">
                    <ScreenshotProvider>
                      <OcrProvider>{children}</OcrProvider>
                    </ScreenshotProvider>
                  </ShapeProvider>
                </ToolProvider>
              </WatermarkProvider>
            </ShapeProvider>
          </ToolProvider>
        </HotkeyProvider>
      </WatermarkProvider>
    </AppOptionsProvider>
  );
}
