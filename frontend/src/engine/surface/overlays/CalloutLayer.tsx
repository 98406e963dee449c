// The callout label editor over a surface's canvas, and the canvas as the page's callout drop
// target; the whiteboard's and the editor's canvases both mount them.
import { useEffect } from 'react';
import { CalloutLabelEditor, endCalloutLabelEdit, parseCalloutDrop, registerCalloutDropTarget } from '../../callouts';
import type { SurfaceController } from '../controller';
import { placeCallout } from '../callouts';
import type { CalloutDefaults } from '../../tools';

/** Registers the canvas as where dragged callout variants land, in canvas units. */
export function useCalloutDrops(
  controller: SurfaceController,
  canvas: () => HTMLCanvasElement | null,
  defaults: () => CalloutDefaults,
): void {
  useEffect(() => {
    const place = (mode: string, variant: string, color: string | undefined, clientX: number, clientY: number) => {
      const r = canvas()?.getBoundingClientRect();
      if (!r) return false;
      const p = controller.toCanvas(clientX - r.left, clientY - r.top);
      placeCallout(controller.store, p, { ...defaults(), mode, variant, ...(color ? { color } : {}) });
      controller.notify();
      return true;
    };
    registerCalloutDropTarget(
      (payload, x, y) => place(payload.mode, payload.variant, payload.color, x, y),
      () => canvas()?.getBoundingClientRect() ?? null,
    );
    const el = canvas();
    const over = (e: DragEvent) => e.preventDefault();
    const drop = (e: DragEvent) => {
      const payload = e.dataTransfer && parseCalloutDrop(e.dataTransfer);
      if (!payload) return;
      e.preventDefault();
      place(payload.mode, payload.variant, payload.color, e.clientX, e.clientY);
    };
    el?.addEventListener('dragover', over);
    el?.addEventListener('drop', drop);
    return () => {
      registerCalloutDropTarget(null, null);
      el?.removeEventListener('dragover', over);
      el?.removeEventListener('drop', drop);
    };
  }, [controller, canvas, defaults]);
}

/** `held`: a callout whose editor is not to open yet. */
export function CalloutLabelLayer({ controller, held }: { controller: SurfaceController; held?: string | null }) {
  const id = controller.calloutLabel;
  const callout = id && id !== held ? controller.store.getState().shapes.find((s) => s.id === id) : undefined;
  if (!callout) return null;
  const end = (buffer: string) => {
    controller.calloutLabel = null;
    const current = controller.store.getState().shapes.find((s) => s.id === callout.id);
    if (current) controller.store.updateShape(current.id, endCalloutLabelEdit(current, buffer), 'record');
    controller.notify();
  };
  return (
    <CalloutLabelEditor
      key={callout.id}
      callout={callout}
      at={controller.toScreen({ x: callout.x, y: callout.y })}
      scale={controller.scale}
      onInput={(buffer) => controller.store.updateShape(callout.id, { text: buffer }, 'skip')}
      onEnd={end}
    />
  );
}
