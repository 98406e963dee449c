// Magnifier insets on the editor surface: a press on an inset moves it, a marquee elsewhere makes
// a new one. Insets sample either a capture of the screen under the surface, when the host can
// take one, or the surface's own scene canvas. Captures answer later than the call that asks for
// them, so an answer that arrives after the surface went away is dropped.
import { shiftZoomRects, ZOOM_INSET_SCALE, zoomInsetAt, zoomSourceFromMarquee } from '../geometry/zoomInset';
import type { Point } from '../geometry/vec';
import { makeZoomId, type Rect, type ZoomInset } from '../model';
import type { AnyCanvas } from '../render/canvas2d';
import { buildZoomInsetBitmap, createZoomInset } from '../render/zoomInset';
import type { ItemStore } from '../store/createItemStore';
import { boxBetween } from './gestureMath';

/**
 * An image of the screen under a rectangle, with its pixels per canvas unit and the canvas point
 * its top-left pixel shows: a capture may hold the asked rectangle alone or the whole surface.
 */
export interface ZoomCapture {
  source: CanvasImageSource;
  sourceScale: number;
  origin: Point;
}

/** Captures the screen under a rectangle of canvas units; none when the capture fails. */
export type CaptureZoomRegion = (rect: Rect) => Promise<ZoomCapture | null>;

/** The canvas the scene is drawn on, with its width on screen in CSS pixels. */
export interface SceneCanvas {
  canvas: CanvasImageSource & { width: number };
  displayWidth: number;
}

export type MagnifierGesture =
  | {
      kind: 'zoom-move';
      /** The inset as it was at the press. */
      start: ZoomInset;
      press: Point;
      /** The travel not yet applied; a frame is due while it is set. */
      pending: Point | null;
      moved: boolean;
    }
  | { kind: 'zoom-marquee'; start: Point; current: Point };

export interface MagnifierHost {
  store: ItemStore;
  size(): { width: number; height: number };
  /** Screen pixels per canvas unit. */
  scale(): number;
  now(): number;
  capture?: CaptureZoomRegion;
  sceneCanvas?(): SceneCanvas | null;
  requestFrame(task: () => void): void;
}

export class Magnifier {
  /** The last capture of the whole surface, from which moved insets are rebuilt. */
  source: ZoomCapture | null = null;
  private disposed = false;

  constructor(private readonly host: MagnifierHost) {
    // The source only serves insets that move. A capture of the whole screen is costly (on X11 the
    // annotation overlay even leaves the screen for it), so a surface that starts without insets
    // takes it when an inset is made or first pressed.
    if (host.store.getState().zooms.length > 0) this.captureSurface();
  }

  /** Answers of captures still under way are dropped from now on. */
  dispose(): void {
    this.disposed = true;
  }

  at(p: Point): ZoomInset | null {
    return zoomInsetAt(this.host.store.getState().zooms, p);
  }

  startMove(inset: ZoomInset, p: Point): MagnifierGesture {
    if (!this.source) this.captureSurface();
    return { kind: 'zoom-move', start: inset, press: p, pending: null, moved: false };
  }

  /**
   * Rebuilding a bitmap costs far more than a pointer event, so moves only note the travel and
   * one frame applies the latest. Nothing is recorded until the release.
   */
  move(g: Extract<MagnifierGesture, { kind: 'zoom-move' }>, q: Point): void {
    const due = g.pending !== null;
    g.pending = { x: q.x - g.press.x, y: q.y - g.press.y };
    g.moved = true;
    if (!due) this.host.requestFrame(() => this.applyPending(g));
  }

  release(g: MagnifierGesture): void {
    if (g.kind === 'zoom-marquee') return this.finishMarquee(g.start, g.current);
    this.applyPending(g);
    // The many moves of one drag are a single undo step.
    if (g.moved) this.host.store.saveSnapshot();
    this.captureSurface();
  }

  /** Puts the inset back as it was at the press (the gesture was dropped). */
  cancel(g: Extract<MagnifierGesture, { kind: 'zoom-move' }>): void {
    g.pending = null;
    if (g.moved) this.host.store.updateZoom(g.start.id, g.start, 'skip');
  }

  private applyPending(g: Extract<MagnifierGesture, { kind: 'zoom-move' }>): void {
    const d = g.pending;
    if (!d) return;
    g.pending = null;
    const rects = shiftZoomRects(g.start, d.x, d.y);
    const bitmap = this.rebuild(rects.sourceRect);
    this.host.store.updateZoom(g.start.id, bitmap ? { ...rects, bitmap } : rects, 'skip');
  }

  private rebuild(sourceRect: Rect): AnyCanvas | null {
    if (this.host.capture) return this.source ? fromCapture(this.source, sourceRect) : null;
    const scene = this.host.sceneCanvas?.();
    if (!scene || !(scene.displayWidth > 0)) return null;
    // The scene canvas holds device pixels of the view, not canvas units.
    const sourceScale = (this.host.scale() * scene.canvas.width) / scene.displayWidth;
    return buildZoomInsetBitmap(scene.canvas, sourceRect, sourceScale, 'card', ZOOM_INSET_SCALE);
  }

  private finishMarquee(a: Point, b: Point): void {
    const rect = zoomSourceFromMarquee(boxBetween(a, b), this.host.size());
    if (!rect) return;
    const capture = this.host.capture;
    if (!capture) {
      const bitmap = this.rebuild(rect);
      if (bitmap) this.add(bitmap, rect);
      return;
    }
    this.whenAnswered(capture(rect), (answer) => {
      const bitmap = answer && fromCapture(answer, rect);
      if (!bitmap) return;
      this.add(bitmap, rect);
      this.captureSurface();
    });
  }

  private add(bitmap: AnyCanvas, rect: Rect): void {
    const inset = createZoomInset(makeZoomId(this.host.now()), bitmap, rect, this.host.size());
    this.host.store.addZoom(inset);
  }

  private captureSurface(): void {
    const capture = this.host.capture;
    if (!capture) return;
    const { width, height } = this.host.size();
    this.whenAnswered(capture({ x: 0, y: 0, width, height }), (answer) => {
      if (answer) this.source = answer;
    });
  }

  private whenAnswered(asked: Promise<ZoomCapture | null>, use: (answer: ZoomCapture | null) => void): void {
    asked.then(
      (answer) => {
        if (!this.disposed) use(answer);
      },
      () => {
        if (!this.disposed) use(null);
      },
    );
  }
}

/** `area`: the magnified area in canvas units, found in the capture from its origin. */
function fromCapture(capture: ZoomCapture, area: Rect): AnyCanvas | null {
  const sampled = { ...area, x: area.x - capture.origin.x, y: area.y - capture.origin.y };
  return buildZoomInsetBitmap(capture.source, sampled, capture.sourceScale, 'magnifier', ZOOM_INSET_SCALE);
}
