// Applying the crop frame: the screenshot is cut to it, every item moves with the cut, magnifier
// insets are drawn again from the cut image, and the tool goes back to select. A frame under 10
// pixels, or a failure, changes nothing.
import { useCallback } from 'react';
import type { ItemStore } from '../../engine/store';
import { decodeImage } from '../../core';
import type { EditorHost } from './EditorHost';
import {
  applyCropToStore,
  cropImage,
  croppedLists,
  frameInImage,
  recaptureInsets,
  type CropMode,
  type Frame,
} from './crop';
import type { Size } from './layout';

export function useCropApply(
  flow: Pick<EditorHost, 'currentScreenshot' | 'updateScreenshot'>,
  store: ItemStore,
  selectTool: (tool: string) => void,
  display: Size | null,
): (frame: Frame, mode: CropMode) => Promise<void> {
  const shownWidth = display?.width;
  const shownHeight = display?.height;
  return useCallback(
    async (frame: Frame, mode: CropMode) => {
      const current = flow.currentScreenshot();
      if (!current || shownWidth === undefined || shownHeight === undefined) return;
      const r = frameInImage(frame, current, { width: shownWidth, height: shownHeight });
      if (!r) {
        selectTool('select');
        return;
      }
      try {
        const cut = await cropImage(current.dataUrl, r.x, r.y, r.width, r.height, mode === 'circle');
        const moved = croppedLists(store.getState(), { x: cut.x, y: cut.y });
        if (moved.zooms.length > 0) moved.zooms = recaptureInsets(moved.zooms, await decodeImage(cut.dataUrl));
        flow.updateScreenshot(cut.dataUrl, cut.width, cut.height);
        applyCropToStore(store, moved);
      } catch (e) {
        console.error('Crop failed:', e);
      }
      selectTool('select');
    },
    [flow, store, selectTool, shownWidth, shownHeight],
  );
}
