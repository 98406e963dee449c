// The idle ports of the shapes on screen while a connector is drawn, drawn once and put back each
// frame: they change only with the shapes, the camera or the buffer, while drawing them all again
// costs a software rasteriser tens of milliseconds a frame on a full board.
import { drawShapePorts } from '../render/drawPorts';
import type { ShapeItem } from '../model';
import { makeCanvas, releaseCanvas, type AnyCanvas, type AnyContext } from '../render/canvas2d';
import type { RenderState } from './types';
import { applyViewTransform, type Viewport } from './viewport';

interface Key {
  shapes: readonly ShapeItem[];
  scale: number;
  offsetX: number;
  offsetY: number;
  f: number;
  width: number;
  height: number;
}

const sameKey = (a: Key, b: Key) =>
  a.shapes === b.shapes &&
  a.scale === b.scale &&
  a.offsetX === b.offsetX &&
  a.offsetY === b.offsetY &&
  a.f === b.f &&
  a.width === b.width &&
  a.height === b.height;

export class PortsLayer {
  private copy: { canvas: AnyCanvas; ctx: AnyContext } | null = null;
  private key: Key | null = null;

  /**
   * Puts the idle ports of `shapes` (those that show them, from `state.shapes`) on `ctx`, whose
   * transform is the frame's. False when no copy can be made; the caller then draws them itself.
   */
  paint(
    ctx: CanvasRenderingContext2D,
    state: RenderState,
    v: Viewport,
    listed: readonly ShapeItem[],
    shown: () => readonly ShapeItem[],
  ): boolean {
    const vt = state.viewTransform;
    if (!vt) return false;
    const key: Key = {
      shapes: listed,
      scale: vt.effectiveScale,
      offsetX: vt.offsetX,
      offsetY: vt.offsetY,
      f: v.f,
      width: v.bufferWidth,
      height: v.bufferHeight,
    };
    if (!this.copy || !this.key || !sameKey(this.key, key)) {
      if (!this.copy || this.copy.canvas.width !== key.width || this.copy.canvas.height !== key.height)
        this.copy = makeCanvas(key.width, key.height);
      if (!this.copy) return false;
      const c = this.copy.ctx as CanvasRenderingContext2D;
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.clearRect(0, 0, key.width, key.height);
      applyViewTransform(c, state, v);
      for (const shape of shown()) drawShapePorts(c, shape, v.s, null, false, false);
      this.key = key;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(this.copy.canvas, 0, 0);
    ctx.restore();
    return true;
  }

  /** The connector is done: the copy's memory goes back. */
  release(): void {
    releaseCanvas(this.copy?.canvas);
    this.copy = null;
    this.key = null;
  }
}
