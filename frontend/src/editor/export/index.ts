export { exportImageWithShapes, exportWhiteboardAsImage, whiteboardBounds, type ExportFormat } from './render';
export { downloadImage, copyImageToClipboard, encodeAs, IMAGE_FILTERS, PDF_FILTERS } from './save';
export { downloadPdfFromImageDataUrl, exportWhiteboardAsPDF, fitPdfPage, pdfOfImage, PDF_MAX_PAGE_UNITS } from './pdf';
export { mimeOfPath, bytesAreOfType, dataUrlBytes } from './dataUrl';
export { drawShape } from '../../engine/render';
export { holdingKeys } from './holdKeys';
