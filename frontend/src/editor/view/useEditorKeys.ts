// The editor's keys on the window: the zoom keys, the one table of single-key tools, and Escape,
// which closes the open popup first and otherwise ends every selection. Typing is never a key.
import { useEffect, useRef, type RefObject } from 'react';
import { isApple } from '../../core';
import { DRAWN_KINDS } from '../../engine/kinds';
import { isEditableTarget } from '../../engine/keys';
import type { ItemStore } from '../../engine/store';
import type { EditorToolValue } from '../../engine/tools';
import type { ToolbarPopup } from '../toolbar/ScreenshotToolbar';
import { editorKeyAction } from '../toolbar/keys';
import { stepZoom, zoomKeyOf } from './zoom';
import type { ZoomAbout } from './useZoomGestures';

interface EditorKeys {
  zoomAbout: ZoomAbout;
  level: number;
  /** Told before a reset to 1 by Ctrl+0 (the fit toggle forgets its remembered zoom). */
  onZoomReset(): void;
  tool: EditorToolValue;
  store: ItemStore;
  popupRef: RefObject<ToolbarPopup>;
  setPopup(popup: ToolbarPopup): void;
}

export function useEditorKeys(keys: EditorKeys): void {
  // The listeners stay while the view lives and act on the newest state through this.
  const latest = useRef(keys);
  useEffect(() => {
    latest.current = keys;
  });
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isEditableTarget(e.target)) return;
      const { zoomAbout, level, onZoomReset, tool: t, store: s, popupRef, setPopup } = latest.current;
      const z = zoomKeyOf(e);
      if (z) {
        e.preventDefault();
        e.stopPropagation();
        if (z === 'reset') {
          onZoomReset();
          zoomAbout(1);
        } else zoomAbout(stepZoom(level, z));
        return;
      }
      if (s.getState().isEditingShapeText) return;
      const action = editorKeyAction(e, isApple());
      if (!action) return;
      e.preventDefault();
      if (action.tool) t.setSelectedTool(action.tool);
      if (action.shapeType) s.updateDefaults({ type: action.shapeType });
      if (action.pen) s.updatePenDefaults(action.pen);
      if (action.eraserMode) t.setEraserMode(action.eraserMode);
      if (action.linePanel) t.setLinePanelOpen(true);
      const open = popupRef.current;
      if (action.popup === 'close') setPopup(null);
      else if (action.popup === 'toggle-callout') setPopup(open === 'callout' ? null : 'callout');
      else if (action.popup === 'toggle-effects') setPopup(open === 'effects' ? null : 'effects');
      else if (action.popup === 'open-eraser') setPopup('eraser');
    };
    const onEscape = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      const { tool: t, store: s, popupRef, setPopup } = latest.current;
      if (popupRef.current) {
        setPopup(null);
        e.stopImmediatePropagation();
        return;
      }
      t.setSelectedTool('select');
      s.selectMultiple([]);
      for (const kind of DRAWN_KINDS) s.selectOfKind(kind, null);
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keydown', onEscape);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keydown', onEscape);
    };
  }, []);
}
