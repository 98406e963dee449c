// Pictures pasted onto the editor land centred on the screenshot, at most 40 % of its sides, and
// are selected with the select tool. A paste that arrives while one is handled, or just after, is
// ignored.
import { useEffect, useRef, type ReactNode } from 'react';
import { isInShell, useNotice, withPasteFeedback } from '../../core';
import { onWindowEvent } from '../../core/events';
import { isEditableTarget } from '../../engine/keys';
import type { ItemStore } from '../../engine/store';
import type { EditorHost } from './EditorHost';
import { placeImageOn } from './layout';
import { readClipboardImage } from './paste';

/** Pastes arriving this soon after one was handled are ignored. */
const PASTE_REST_MS = 120;

export function usePastedImages(
  flow: Pick<EditorHost, 'currentScreenshot'>,
  store: ItemStore,
  selectTool: (tool: string) => void,
): ReactNode {
  const pasting = useRef(false);
  const { showNotice, hideNotice, notice } = useNotice();
  const notices = useRef({ show: showNotice, hide: hideNotice });
  const select = useRef(selectTool);
  useEffect(() => {
    select.current = selectTool;
  });
  useEffect(() => {
    const paste = async (event: ClipboardEvent | null) => {
      const current = flow.currentScreenshot();
      if (!current || pasting.current) return;
      pasting.current = true;
      try {
        const picture = await withPasteFeedback(() => readClipboardImage(event, isInShell()), notices.current);
        if (!picture) return;
        const at = placeImageOn(picture, current);
        const id = store.addScreenshotImage({
          type: 'screenshot-image',
          ...at,
          dataUrl: picture.dataUrl,
          opacity: 100,
          rotation: 0,
          sourceWidth: picture.width,
          sourceHeight: picture.height,
        });
        store.selectScreenshotImage(id);
        select.current('select');
      } finally {
        setTimeout(() => (pasting.current = false), PASTE_REST_MS);
      }
    };
    const onPaste = (e: ClipboardEvent) => {
      if (isEditableTarget(e.target)) return;
      void paste(e);
    };
    const onRequest = () => void paste(null);
    window.addEventListener('paste', onPaste);
    const stopRequests = onWindowEvent('app:request-clipboard-image-paste', onRequest);
    return () => {
      window.removeEventListener('paste', onPaste);
      stopRequests();
    };
  }, [flow, store]);
  return notice;
}
