export { ScreenshotDisplay } from './ScreenshotDisplay';
export { ZoomProvider, useZoom, type ZoomValue } from './ZoomProvider';
export { CanvasExportProvider, useCanvasExport, type CanvasExportValue } from './CanvasExportProvider';
export { EditorHostProvider, type EditorHost, type ImageTextOptions } from './EditorHost';
