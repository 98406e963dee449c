// Painting items for files with the canvas's own painters: shared by the image, PDF and video exports.
export { paintItems, preloadScreenshotImages, sortedItems, type DecodedImages, type ExportItems } from './paint';
export { exportAnnotationsAsOverlay, paintLayer } from './overlay';
