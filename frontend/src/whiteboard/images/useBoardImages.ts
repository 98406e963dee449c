// Pictures arriving on the board: attached files and clipboard pastes, placed in the view.
import { useCallback, useEffect, useRef } from 'react';
import { frontendLogger, useNotice, withPasteFeedback } from '../../core';
import { onWindowEvent } from '../../core/events';
import { useItemStore } from '../../engine/store';
import { useWhiteboardTool } from '../../engine/tools';
import { useImagePaste, type PastedImage } from '../../ocr';
import type { CameraView, Viewport } from '../camera';
import { readImageFile, whiteboardImageReaders } from './clipboardImage';
import { placeImage } from './placement';

export function useBoardImages(camera: () => { view: CameraView; viewport: Viewport } | null, enabled: boolean) {
  const store = useItemStore('whiteboard');
  const tool = useWhiteboardTool();
  const setTool = useRef(tool.setSelectedTool);
  setTool.current = tool.setSelectedTool;
  const cameraRef = useRef(camera);
  cameraRef.current = camera;
  const { showNotice, hideNotice, notice } = useNotice();
  const notices = useRef({ show: showNotice, hide: hideNotice });

  const place = useCallback(
    (picture: PastedImage) => {
      const now = cameraRef.current();
      if (!now) return;
      const at = placeImage(picture, now.view, now.viewport);
      if (!at) return;
      const id = store.addWhiteboardImage({
        type: 'image',
        ...at,
        sourceWidth: picture.width,
        sourceHeight: picture.height,
        dataUrl: picture.dataUrl,
        opacity: 100,
        rotation: 0,
      });
      store.selectWhiteboardImage(id);
      setTool.current('select');
      frontendLogger.info(`[whiteboard] Placed image ${at.width}x${at.height} at ${at.x},${at.y}`);
    },
    [store],
  );

  useEffect(() => {
    if (!enabled) return;
    return onWindowEvent('whiteboard:attach-image', ({ file }) => {
      void withPasteFeedback(() => readImageFile(file), notices.current).then((picture) => picture && place(picture));
    });
  }, [enabled, place]);

  useImagePaste({ enabled, onPaste: place, readers: whiteboardImageReaders, notices: notices.current });
  return notice;
}
