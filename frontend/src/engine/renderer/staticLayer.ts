// The last full scene, kept while panning: a pan with unchanged items shifts the copy instead of drawing again.
import { makeCanvas, releaseCanvas, type AnyCanvas, type AnyContext } from '../render/canvas2d';
import { textMeasureVersion } from '../geometry/measure';
import type { Drawable, Spotlight, ZoomInset } from '../model';
import type { RenderState, ViewTransform } from './types';
import type { Viewport } from './viewport';

const NONE: readonly never[] = [];
/** While the camera moves, the copy is shown scaled up to this factor either way. */
const MAX_ZOOM_BLIT = 2;

interface Key {
  allDrawables: readonly Drawable[];
  editingTextId: string | null | undefined;
  editingShapeTextId: string | null | undefined;
  screenshotImg: CanvasImageSource | null | undefined;
  spotlights: readonly Spotlight[];
  zooms: readonly ZoomInset[];
}

const keyOf = (s: RenderState): Key => ({
  allDrawables: s.allDrawables,
  editingTextId: s.editingTextId,
  editingShapeTextId: s.editingShapeTextId,
  screenshotImg: s.screenshotImg,
  spotlights: s.spotlights ?? NONE,
  zooms: s.zooms ?? NONE,
});

export class StaticLayer {
  private copy: { canvas: AnyCanvas; ctx: AnyContext } | null = null;
  private key: Key | null = null;
  private camera: ViewTransform | null = null;
  /** The copy is final: no image was still loading and text was measured as it is now. */
  private complete = false;
  private measured = -1;

  store(source: HTMLCanvasElement | OffscreenCanvas, state: RenderState, complete = true): void {
    const vt = state.viewTransform;
    if (!vt) return;
    this.complete = complete;
    this.measured = textMeasureVersion();
    if (!this.copy || this.copy.canvas.width !== source.width || this.copy.canvas.height !== source.height) {
      this.copy = makeCanvas(source.width, source.height);
      if (!this.copy) return;
    }
    this.copy.ctx.setTransform(1, 0, 0, 1, 0, 0);
    this.copy.ctx.clearRect(0, 0, source.width, source.height);
    this.copy.ctx.drawImage(source, 0, 0);
    this.key = keyOf(state);
    this.camera = { ...vt };
  }

  /**
   * Whether the copy can stand in for a full pass while the camera moves: the same items and
   * buffer, and a scale within a factor of two of the copy's (a zoom shows the copy scaled
   * until the camera stops and a full pass runs).
   */
  usable(state: RenderState, v: Viewport): boolean {
    const vt = state.viewTransform;
    if (!vt || !this.copy || !this.key || !this.camera) return false;
    const ratio = vt.effectiveScale / this.camera.effectiveScale;
    if (!(ratio >= 1 / MAX_ZOOM_BLIT && ratio <= MAX_ZOOM_BLIT)) return false;
    const now = keyOf(state);
    const same = (Object.keys(now) as (keyof Key)[]).every((k) => now[k] === this.key![k]);
    return same && this.copy.canvas.width === v.bufferWidth && this.copy.canvas.height === v.bufferHeight;
  }

  /**
   * The items of the last full scene, when only the items changed since it was drawn: the same
   * camera, buffer and every other key part. The caller may then redraw just what changed.
   */
  itemsIfOnlyItemsChanged(state: RenderState, v: Viewport): readonly Drawable[] | null {
    const vt = state.viewTransform;
    if (!vt || !this.copy || !this.key || !this.camera) return null;
    // A scene drawn before an image loaded or fonts arrived must be drawn again in full.
    if (!this.complete || this.measured !== textMeasureVersion()) return null;
    if (
      this.camera.effectiveScale !== vt.effectiveScale ||
      this.camera.offsetX !== vt.offsetX ||
      this.camera.offsetY !== vt.offsetY
    )
      return null;
    if (this.copy.canvas.width !== v.bufferWidth || this.copy.canvas.height !== v.bufferHeight) return null;
    const now = keyOf(state);
    const others = (Object.keys(now) as (keyof Key)[]).filter((k) => k !== 'allDrawables');
    return others.every((k) => now[k] === this.key![k]) ? this.key.allDrawables : null;
  }

  /** Puts the last scene back on the canvas as it was drawn. */
  restore(ctx: CanvasRenderingContext2D, canvas: HTMLCanvasElement | OffscreenCanvas): void {
    if (!this.copy) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(this.copy.canvas, 0, 0);
  }

  /** Sizes and clears the canvas and draws the copy moved (and scaled) as the camera moved. */
  blit(
    ctx: CanvasRenderingContext2D,
    canvas: HTMLCanvasElement | OffscreenCanvas,
    state: RenderState,
    v: Viewport,
  ): void {
    const vt = state.viewTransform!;
    const cam = this.camera!;
    if (canvas.width !== v.bufferWidth) canvas.width = v.bufferWidth;
    if (canvas.height !== v.bufferHeight) canvas.height = v.bufferHeight;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    // A copied pixel p moves to p k + (o - o_copy k) f, k being the ratio of the scales.
    const k = vt.effectiveScale / cam.effectiveScale;
    const copy = this.copy!.canvas;
    if (k === 1) {
      ctx.drawImage(copy, (vt.offsetX - cam.offsetX) * v.f, (vt.offsetY - cam.offsetY) * v.f);
      return;
    }
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(
      copy,
      (vt.offsetX - cam.offsetX * k) * v.f,
      (vt.offsetY - cam.offsetY * k) * v.f,
      copy.width * k,
      copy.height * k,
    );
  }

  clear(): void {
    releaseCanvas(this.copy?.canvas);
    this.copy = null;
    this.key = null;
    this.camera = null;
  }
}
