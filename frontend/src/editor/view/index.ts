export { ScreenshotDisplay } from './ScreenshotDisplay';
export { ZoomProvider, useZoom, type ZoomValue } from './ZoomProvider';
export { CanvasExportProvider, useCanvasExport, type CanvasExportValue } from './CanvasExportProvider';
export { CopyButton } from './CopyButton';
export { EditorHostProvider, SCREENSHOT_RENDERED_EVENT, type EditorHost, type ImageTextOptions } from './EditorHost';
