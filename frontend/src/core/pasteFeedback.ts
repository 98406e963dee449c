// What a person is told while a pasted picture is read: that it is on its way when that takes
// longer than a moment, and why it did not arrive when it was refused.

/** A picture refused before it is decoded; its message says why, in the person's words. */
export class PictureRefusedError extends Error {
  override name = 'PictureRefusedError';
}

const PASTE_PROGRESS_TEXT = 'Pasting picture…';
const PASTE_FAILED_TEXT = 'Could not paste this picture.';

/** How long a read runs before the progress notice shows, and how often it is shown again. */
const PASTE_PROGRESS_AFTER_MS = 400;
const PASTE_PROGRESS_EVERY_MS = 2500;

/** Where the notices go: the owner's notice pill. */
export interface PasteNotices {
  show(message: string, variant?: 'info' | 'error'): void;
  hide(): void;
}

const pasteFailureText = (error: unknown): string =>
  error instanceof PictureRefusedError ? error.message : PASTE_FAILED_TEXT;

/**
 * Runs a paste's read with its notices: progress while it takes longer than a moment, the reason
 * when it fails (also logged). Resolves with what the read gave, or null when it failed.
 */
export async function withPasteFeedback<T>(
  read: () => Promise<T>,
  notices: PasteNotices,
  timers: { set: (task: () => void, ms: number) => unknown; clear: (handle: unknown) => void } = {
    set: (task, ms) => setTimeout(task, ms),
    clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  },
): Promise<T | null> {
  let shown = false;
  let timer: unknown = null;
  const progress = (wait: number) => {
    timer = timers.set(() => {
      shown = true;
      notices.show(PASTE_PROGRESS_TEXT);
      progress(PASTE_PROGRESS_EVERY_MS);
    }, wait);
  };
  progress(PASTE_PROGRESS_AFTER_MS);
  try {
    const result = await read();
    if (shown) notices.hide();
    return result;
  } catch (error) {
    console.error('Paste image failed:', error);
    notices.show(pasteFailureText(error), 'error');
    return null;
  } finally {
    if (timer !== null) timers.clear(timer);
  }
}
