// The launcher's "Upload": read a project file of any of the three kinds, then hand it to the
// decoder of its kind and open the mode that shows it. Every failure ends here with its message
// and leaves the launcher at its own size.
import type { WhiteboardCanvasView } from '../../projects';
import { LAUNCHER_SIZE, PASSWORD_PROMPT_SIZE } from '../modes/geometry';

/** A project's item lists, handed to the item stores as they come. */
export type ItemLists = object;

export interface ProjectDecoders {
  decodeWhiteboardEnvelope(
    envelope: unknown,
    options: { requestPassword: RequestPassword },
  ): Promise<{ items: ItemLists; canvas: WhiteboardCanvasView }>;
  decodeScreenshotEnvelope(
    envelope: unknown,
    options: { requestPassword: RequestPassword },
  ): Promise<{
    items: ItemLists;
    screenshot?: { dataUrl: string; width: number; height: number } | null;
    watermark?: { isApplied: boolean; settings?: unknown } | null;
  }>;
  decodeVideoEnvelope(
    envelope: unknown,
    options: { requestPassword: RequestPassword },
  ): Promise<{ items: ItemLists; videoFilePath: string; durationMs?: number | null }>;
  isExpired(error: unknown): boolean;
  isPasswordCancelled(error: unknown): boolean;
  /** What a person is told about a file that did not open: its reason where the loader gave one. */
  failureNotice(error: unknown, format: unknown): string;
}

export interface ProjectUnpacker {
  /** Gunzip and UTF-8 decode, refusing a file that unpacks past the size ceiling. */
  unpack(bytes: Uint8Array): Promise<string>;
  isTooLarge(error: unknown): boolean;
  tooLargeMessage: string;
}

export type RequestPassword = (attempt: number) => Promise<string | null>;

export interface ProjectOpenerDeps {
  /** The chosen file's bytes, or null when the choice was cancelled. */
  pickFile(): Promise<Uint8Array | null>;
  inShell: boolean;
  resizeWindow(size: { width: number; height: number }): Promise<void>;
  decoders: ProjectDecoders;
  unpacker: ProjectUnpacker;
  requestPassword: RequestPassword;
  switchToWhiteboardMode(): Promise<void>;
  switchToEditorMode(): Promise<void>;
  openVideoAnnotation(path: string, options: { durationMs?: number }): Promise<void>;
  /** The board's items, and the view it was saved with. */
  loadWhiteboard(items: ItemLists, canvas: WhiteboardCanvasView): void;
  loadEditor(items: ItemLists): void;
  updateScreenshot(dataUrl: string, width: number, height: number): void;
  setWatermark(isApplied: boolean, settings: unknown): void;
  alert(message: string): void;
  errorToast(message: string): void;
  logError(message: string): void;
}

const editorLists = (items: ItemLists): ItemLists => ({
  ...items,
  screenshotImages: (items as { screenshotImages?: unknown[] }).screenshotImages ?? [],
  whiteboardImages: [],
});

export async function openProjectFile(deps: ProjectOpenerDeps): Promise<void> {
  let bytes: Uint8Array | null;
  try {
    bytes = await deps.pickFile();
  } catch (error) {
    deps.logError(`Failed to open file picker: ${String(error)}`);
    return;
  }
  if (!bytes) return;

  let text: string;
  try {
    text = await deps.unpacker.unpack(bytes);
  } catch (error) {
    deps.logError(`Failed to decompress file: ${String(error)}`);
    // A gzip bomb is a valid file of the wrong size: say that, not that it is unreadable.
    deps.alert(
      deps.unpacker.isTooLarge(error)
        ? deps.unpacker.tooLargeMessage
        : "Could not read file. Make sure it's a valid .halvorne, .halvorne_screenshot, or .halvorne_video file.",
    );
    return;
  }

  let envelope: { format?: unknown; security?: { content?: unknown } };
  try {
    envelope = JSON.parse(text);
    if (typeof envelope !== 'object' || envelope === null) throw new TypeError('not an object');
  } catch {
    deps.alert('Invalid file format.');
    return;
  }

  let enlarged = false;
  if (envelope.security && typeof envelope.security === 'object' && envelope.security.content && deps.inShell) {
    await deps.resizeWindow(PASSWORD_PROMPT_SIZE).catch(() => undefined);
    enlarged = true;
  }

  let switched = false;
  const options = { requestPassword: deps.requestPassword };
  try {
    switch (envelope.format) {
      case 'halvorne': {
        const result = await deps.decoders.decodeWhiteboardEnvelope(envelope, options);
        switched = true;
        await deps.switchToWhiteboardMode();
        deps.loadWhiteboard(result.items, result.canvas);
        break;
      }
      case 'halvorne_screenshot': {
        const result = await deps.decoders.decodeScreenshotEnvelope(envelope, options);
        switched = true;
        await deps.switchToEditorMode();
        if (result.screenshot)
          deps.updateScreenshot(result.screenshot.dataUrl, result.screenshot.width, result.screenshot.height);
        deps.loadEditor(editorLists(result.items));
        if (result.watermark) deps.setWatermark(result.watermark.isApplied, result.watermark.settings);
        break;
      }
      case 'halvorne_video': {
        const result = await deps.decoders.decodeVideoEnvelope(envelope, options);
        switched = true;
        await deps.openVideoAnnotation(result.videoFilePath, { durationMs: result.durationMs ?? undefined });
        deps.loadEditor(editorLists(result.items));
        break;
      }
      default:
        deps.errorToast('Unrecognized file format.');
    }
  } catch (error) {
    if (deps.decoders.isExpired(error)) deps.errorToast(error instanceof Error ? error.message : String(error));
    else if (!deps.decoders.isPasswordCancelled(error)) {
      deps.logError(`Failed to load project: ${String(error)}`);
      deps.errorToast(deps.decoders.failureNotice(error, envelope.format));
    }
  } finally {
    if (enlarged && !switched) await deps.resizeWindow(LAUNCHER_SIZE).catch(() => undefined);
  }
}
