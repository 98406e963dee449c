// A paste, or Ctrl+V inside the shell, hands the clipboard's image to the canvas.
import { useEffect, useRef } from 'react';
import { isEditableTarget } from '../engine/keys';
import { isInShell } from '../core/transport';
import { onWindowEvent } from '../core/events';
import { withPasteFeedback, type PasteNotices } from '../core';

export interface PastedImage {
  dataUrl: string;
  width: number;
  height: number;
}

/** How a paste event and the clipboard are read; the whiteboard's image paste provides them. */
export interface PastedImageReaders {
  pasteEventHasImage(e: ClipboardEvent): boolean;
  readPastedImage(e: ClipboardEvent): Promise<PastedImage | null>;
  readClipboardImage(): Promise<PastedImage | null>;
}

interface ImagePasteOptions {
  enabled: boolean;
  onPaste(image: PastedImage): void;
  readers: PastedImageReaders;
  enableKeyboardPasteFallback?: boolean;
  inShell?: () => boolean;
  /** Where the person is told of a slow or refused paste. */
  notices: PasteNotices;
}

/** After a read ends, further pastes wait this long: one key press can raise two of them. */
const PASTE_GUARD_MS = 120;

/** True for a text field or an editable element; a select box keeps its own paste. */
const takesText = (target: EventTarget | null): boolean => {
  const tag = (target as HTMLElement | null)?.tagName?.toUpperCase?.();
  return tag !== 'SELECT' && isEditableTarget(target);
};

export function useImagePaste(options: ImagePasteOptions): void {
  const ref = useRef(options);
  ref.current = options;
  const { enabled, enableKeyboardPasteFallback = false } = options;
  const busy = useRef(false);

  useEffect(() => {
    if (!enabled) return;
    let disposed = false;
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const read = (reader: () => Promise<PastedImage | null>) => {
      if (busy.current) return;
      busy.current = true;
      void withPasteFeedback(reader, ref.current.notices)
        .then((image) => {
          if (image && !disposed) ref.current.onPaste(image);
        })
        .finally(() => {
          const timer = setTimeout(() => {
            timers.delete(timer);
            busy.current = false;
          }, PASTE_GUARD_MS);
          timers.add(timer);
        });
    };
    const onPaste = (e: ClipboardEvent) => {
      if (takesText(e.target)) return;
      const { readers } = ref.current;
      if (readers.pasteEventHasImage(e)) e.preventDefault();
      read(() => readers.readPastedImage(e));
    };
    const onRequest = () => read(() => ref.current.readers.readClipboardImage());
    const onKey = (e: KeyboardEvent) => {
      if (!(ref.current.inShell ?? isInShell)()) return;
      if (e.key.toLowerCase() !== 'v' || !(e.ctrlKey || e.metaKey) || e.altKey || takesText(e.target)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      read(() => ref.current.readers.readClipboardImage());
    };
    window.addEventListener('paste', onPaste);
    const stopRequests = onWindowEvent('app:request-clipboard-image-paste', onRequest);
    if (enableKeyboardPasteFallback) window.addEventListener('keydown', onKey, true);
    return () => {
      disposed = true;
      for (const t of timers) clearTimeout(t);
      busy.current = false;
      window.removeEventListener('paste', onPaste);
      stopRequests();
      window.removeEventListener('keydown', onKey, true);
    };
  }, [enabled, enableKeyboardPasteFallback]);
}
