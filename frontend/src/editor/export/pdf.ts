// PDF exports: one page the size of the image, and a whiteboard on A4.
import { dialog, fs, isInShell } from '../../core';
import { decodeImage, imageSize } from '../../core';
import { dataUrlPictureSize } from '../../engine/renderer';
import { browserDownload, PDF_FILTERS, renderedImage, type ImageToSave } from './save';

/** Readers refuse pages wider or taller than this many PDF units (points). */
export const PDF_MAX_PAGE_UNITS = 14400;
const A4_LANDSCAPE_MM = { width: 297, height: 210 };

const loadJsPdf = () => import('jspdf').then((m) => m.jsPDF);

export interface PageSize {
  width: number;
  height: number;
}

/**
 * The page for an image of width by height document units, where one unit is `pointsPerUnit`
 * points: the image's own size, or scaled down with its aspect ratio kept so that neither side
 * passes the PDF page limit (a tall scrolling capture easily does).
 */
export function fitPdfPage(width: number, height: number, pointsPerUnit: number): PageSize {
  const maxUnits = PDF_MAX_PAGE_UNITS / pointsPerUnit;
  const longest = Math.max(width, height);
  if (!(longest > maxUnits)) return { width, height };
  // A hair under the limit, so rounding in the writer never pushes a side over it.
  const scale = (maxUnits * (1 - 1e-9)) / longest;
  return { width: width * scale, height: height * scale };
}

/** Where an image of the given size sits, centred and as large as fits, on an A4 landscape page. */
export function placeOnA4(width: number, height: number): { x: number; y: number; width: number; height: number } {
  const page = A4_LANDSCAPE_MM;
  if (width / height > page.width / page.height) {
    const h = (page.width * height) / width;
    return { x: 0, y: (page.height - h) / 2, width: page.width, height: h };
  }
  const w = (page.height * width) / height;
  return { x: (page.width - w) / 2, y: 0, width: w, height: page.height };
}

/**
 * A one-page PDF of the image at its pixel size (scaled down only past the page limit), saved
 * under a name the user picks. False when the dialog was dismissed.
 */
export async function downloadPdfFromImageDataUrl(
  image: ImageToSave,
  fileName: string,
  width: number,
  height: number,
): Promise<boolean> {
  if (isInShell()) {
    try {
      const path = await dialog.save({ defaultPath: fileName, filters: PDF_FILTERS });
      if (!path) return false;
      await fs.writeFile(path, await pdfOfImage(await renderedImage(image), width, height));
      return true;
    } catch (e) {
      // Passed on, never handed to the web view's download (see `downloadImage`).
      console.error('Failed to save PDF:', e);
      throw e;
    }
  }
  const bytes = await pdfOfImage(await renderedImage(image), width, height);
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'application/pdf' }));
  try {
    browserDownload(url, fileName);
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return true;
}

/** The bytes of a one-page PDF holding the image over the whole page. */
export async function pdfOfImage(dataUrl: string, width: number, height: number): Promise<Uint8Array> {
  const JsPdf = await loadJsPdf();
  const probe = new JsPdf({ unit: 'px' });
  const page = fitPdfPage(width, height, probe.internal.scaleFactor);
  const doc = new JsPdf({
    unit: 'px',
    format: [page.width, page.height],
    orientation: page.width > page.height ? 'landscape' : 'portrait',
  });
  // Without compression jsPDF stores the raw pixels: a full screen becomes 6 MB.
  doc.addImage(dataUrl, 'PNG', 0, 0, page.width, page.height, undefined, 'FAST');
  return new Uint8Array(doc.output('arraybuffer'));
}

/** The whiteboard image centred on an A4 landscape page, saved under a name the user picks. */
export async function exportWhiteboardAsPDF(image: ImageToSave, fileName = 'whiteboard.pdf'): Promise<boolean> {
  let path: string | null = null;
  if (isInShell()) {
    path = await dialog.save({ defaultPath: fileName, filters: PDF_FILTERS });
    if (!path) return false;
  }
  const imageDataUrl = await renderedImage(image);
  // The header tells the size without decoding the whole picture a second time.
  const { width, height } =
    dataUrlPictureSize(imageDataUrl) ??
    imageSize(await decodeImage(imageDataUrl, 'Failed to load image for PDF export'));
  let bytes: Uint8Array;
  let save: () => void;
  try {
    const JsPdf = await loadJsPdf();
    const doc = new JsPdf({ orientation: 'landscape', unit: 'mm', format: 'a4' });
    const at = placeOnA4(width, height);
    doc.addImage(imageDataUrl, 'PNG', at.x, at.y, at.width, at.height, undefined, 'FAST');
    bytes = new Uint8Array(doc.output('arraybuffer'));
    save = () => doc.save(fileName);
  } catch (e) {
    console.error('Failed to create PDF:', e);
    throw e;
  }
  if (path === null) {
    save();
    return true;
  }
  await fs.writeFile(path, bytes);
  return true;
}
