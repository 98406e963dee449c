export { ScreenshotDisplay } from './ScreenshotDisplay';
export { ZoomProvider, useZoom, type ZoomValue } from './ZoomProvider';
export {
  CanvasExportProvider,
  useCanvasExport,
  type CanvasExportHandle,
  type CanvasExportValue,
  type CanvasExportFormat,
} from './CanvasExportProvider';
export { CopyButton } from './CopyButton';
