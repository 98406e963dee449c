// What the editor's title bar does, apart from how it looks: each action takes what it needs, so
// the rules can be checked without a page.
import type { EditorListKey } from '../../engine/kinds';
import type { ItemLists } from '../../engine/model';
import { exportImageWithShapes, type ExportFormat } from '../export';
import { type WatermarkSettings } from '../watermark';
import { restoreProjectWatermark } from '../watermark/restore';

export type EditorLists = Pick<ItemLists, EditorListKey>;

/** The canvas's own export, when the editor canvas has registered one. */
export type CanvasImageSource = ((format: ExportFormat) => Promise<string | null>) | null | undefined;

export interface ImageInputs {
  canvasImage: CanvasImageSource;
  screenshotDataUrl: string;
  lists: EditorLists;
  watermarkSettings: WatermarkSettings;
  watermarkApplied: boolean;
  /** The file renderer; the real one unless a test gives its own. */
  render?: typeof exportImageWithShapes;
}

/** The image the canvas reports, else one rendered from the screenshot and the store's items. */
export async function editorImage(format: ExportFormat, inputs: ImageInputs): Promise<string> {
  const fromCanvas = inputs.canvasImage ? await inputs.canvasImage(format) : null;
  if (fromCanvas) return fromCanvas;
  const { lists } = inputs;
  return (inputs.render ?? exportImageWithShapes)({
    image: inputs.screenshotDataUrl,
    items: {
      ...lists,
      whiteboardImages: [],
      effectRegions: lists.effectRegions ?? [],
      screenshotImages: lists.screenshotImages ?? [],
    },
    format,
    watermarkSettings: inputs.watermarkSettings,
    watermarkApplied: inputs.watermarkApplied,
  });
}

export const exportFileName = (kind: ExportFormat | 'pdf', now: number): string => `screenshot-${now}.${kind}`;

interface CopyInputs {
  /** The text of the selected text item, if one is selected. */
  selectedText: string | null;
  hasScreenshot: boolean;
  image: () => Promise<string>;
  writeText: (text: string) => Promise<void>;
  copyImage: (dataUrl: string) => Promise<void>;
}

/** True when something reached the clipboard (the badge shows only then). */
export async function copyFromHeader(inputs: CopyInputs): Promise<boolean> {
  if (inputs.selectedText !== null) {
    try {
      await inputs.writeText(inputs.selectedText);
      return true;
    } catch (error) {
      console.error('Copy text failed:', error);
      return false;
    }
  }
  if (!inputs.hasScreenshot) return false;
  try {
    await inputs.copyImage(await inputs.image());
    return true;
  } catch (error) {
    console.error('Copy image failed:', error);
    return false;
  }
}

interface ImportedScreenshot {
  screenshot: { dataUrl: string; width: number; height: number } | null;
  items: Partial<EditorLists>;
  watermark: { isApplied: boolean; settings: object | null } | null;
}

interface ImportTargets {
  updateScreenshot(dataUrl: string, width: number, height: number): void;
  loadItems(
    lists: Partial<EditorLists> & { whiteboardImages: []; screenshotImages: EditorLists['screenshotImages'] },
  ): void;
  setWatermarkApplied(value: boolean): void;
  /** Merged into the editor's watermark settings. */
  updateWatermarkSettings(settings: Partial<WatermarkSettings>): void;
}

/**
 * Puts an opened project into the editor: its image and items, and its watermark as it was saved
 * (on or off, with the file's settings checked and clamped as the dialog would). The image itself
 * stays as it was, so the watermark can still be turned off or changed.
 */
export async function applyImportedProject(project: ImportedScreenshot, targets: ImportTargets): Promise<void> {
  if (project.screenshot)
    targets.updateScreenshot(project.screenshot.dataUrl, project.screenshot.width, project.screenshot.height);
  targets.loadItems({ ...project.items, screenshotImages: project.items.screenshotImages ?? [], whiteboardImages: [] });
  restoreProjectWatermark(project.watermark, {
    setWatermarkApplied: targets.setWatermarkApplied,
    updateSettings: targets.updateWatermarkSettings,
  });
}
