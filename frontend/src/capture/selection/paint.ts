// Painting the frozen screen with its selection. The whole canvas is painted once; after that a
// pointer move repaints only the area the marquee left and entered, so a move costs the size of
// the selection, not of the screen.
import { boundsOf, inflateWithin, normalise, union, type DragRect, type Point, type Rect } from './geometry';
import { theme } from '../../theme/tokens';

const SELECTION_COLOUR = theme.color.accent;
const PICK_OUTLINE_COLOUR = '#0F766E';

export interface SelectionScene {
  mode: 'rectangle' | 'circle' | 'lasso' | 'fullscreen';
  rect: DragRect | null;
  path: readonly Point[];
  dragging: boolean;
  /** Region-picking mode of the recorders: thin outline and round corner handles. */
  picking: boolean;
  /** Corner squares of the plain selection (the quick-capture screen draws none). */
  cornerSquares: boolean;
  /** Canvas pixels per window pixel, mean of both axes. */
  scale: number;
}

/** The canvas area the scene's marks may touch: the shape's box plus its strokes and handles. */
function sceneBounds(scene: SelectionScene, width: number, height: number): Rect | null {
  let box: Rect | null = null;
  if (scene.mode === 'lasso') box = scene.path.length > 0 ? boundsOf(scene.path) : null;
  else if (scene.rect) box = normalise(scene.rect);
  if (!box) return null;
  const margin = Math.max(8, 12 * scene.scale);
  return inflateWithin(box, margin, width, height);
}

function drawDimmed(ctx: CanvasRenderingContext2D, image: CanvasImageSource, area: Rect) {
  ctx.clearRect(area.x, area.y, area.width, area.height);
  ctx.drawImage(image, area.x, area.y, area.width, area.height, area.x, area.y, area.width, area.height);
  ctx.fillStyle = 'rgba(0, 0, 0, 0.5)';
  ctx.fillRect(area.x, area.y, area.width, area.height);
}

function drawClear(ctx: CanvasRenderingContext2D, image: CanvasImageSource, r: Rect) {
  const x = Math.floor(r.x);
  const y = Math.floor(r.y);
  const w = Math.ceil(r.x + r.width) - x;
  const h = Math.ceil(r.y + r.height) - y;
  if (w <= 0 || h <= 0) return;
  ctx.clearRect(x, y, w, h);
  ctx.drawImage(image, x, y, w, h, x, y, w, h);
}

function drawMarks(ctx: CanvasRenderingContext2D, image: CanvasImageSource, scene: SelectionScene) {
  if (scene.mode === 'lasso') {
    const pts = scene.path;
    if (pts.length === 0) return;
    const trace = () => {
      ctx.beginPath();
      ctx.moveTo(pts[0].x, pts[0].y);
      for (let i = 1; i < pts.length; i++) ctx.lineTo(pts[i].x, pts[i].y);
    };
    ctx.save();
    trace();
    ctx.closePath();
    ctx.clip();
    drawClear(ctx, image, boundsOf(pts));
    ctx.restore();
    trace();
    if (!scene.dragging) ctx.closePath();
    ctx.strokeStyle = SELECTION_COLOUR;
    ctx.lineWidth = 2;
    ctx.stroke();
    return;
  }
  if (!scene.rect) return;
  const r = normalise(scene.rect);
  if (r.width <= 0 || r.height <= 0) return;
  if (scene.mode === 'circle') {
    const ellipse = () => {
      ctx.beginPath();
      ctx.ellipse(r.x + r.width / 2, r.y + r.height / 2, r.width / 2, r.height / 2, 0, 0, Math.PI * 2);
    };
    ctx.save();
    ellipse();
    ctx.clip();
    drawClear(ctx, image, r);
    ctx.restore();
    ellipse();
    ctx.strokeStyle = SELECTION_COLOUR;
    ctx.lineWidth = 2;
    ctx.stroke();
    return;
  }
  drawClear(ctx, image, r);
  const corners: Point[] = [
    { x: r.x, y: r.y },
    { x: r.x + r.width, y: r.y },
    { x: r.x, y: r.y + r.height },
    { x: r.x + r.width, y: r.y + r.height },
  ];
  if (scene.picking) {
    const s = scene.scale;
    ctx.strokeStyle = PICK_OUTLINE_COLOUR;
    ctx.lineWidth = s;
    ctx.strokeRect(r.x, r.y, r.width, r.height);
    const side = 10 * s;
    for (const c of corners) {
      ctx.beginPath();
      ctx.roundRect(c.x - side / 2, c.y - side / 2, side, side, 3 * s);
      ctx.fillStyle = '#FFFFFF';
      ctx.fill();
      ctx.strokeStyle = SELECTION_COLOUR;
      ctx.lineWidth = 2 * s;
      ctx.stroke();
    }
    return;
  }
  ctx.strokeStyle = SELECTION_COLOUR;
  ctx.lineWidth = 2;
  ctx.strokeRect(r.x, r.y, r.width, r.height);
  if (scene.cornerSquares) {
    ctx.fillStyle = SELECTION_COLOUR;
    for (const c of corners) ctx.fillRect(c.x - 4, c.y - 4, 8, 8);
  }
}

/**
 * Paints `scene` over the frozen `image`. With `previous` (the bounds painted last time) only the
 * union of the old and new bounds is repainted; without it the whole canvas. Returns the bounds
 * of this scene's marks, to hand in next time.
 */
export function paintSelection(
  ctx: CanvasRenderingContext2D,
  image: CanvasImageSource,
  size: { width: number; height: number },
  scene: SelectionScene,
  previous: Rect | null | undefined,
): Rect | null {
  const bounds = sceneBounds(scene, size.width, size.height);
  const whole = { x: 0, y: 0, width: size.width, height: size.height };
  const area = previous === undefined ? whole : union(previous, bounds);
  if (!area) return bounds;
  ctx.save();
  if (area !== whole) {
    ctx.beginPath();
    ctx.rect(area.x, area.y, area.width, area.height);
    ctx.clip();
  }
  drawDimmed(ctx, image, area);
  drawMarks(ctx, image, scene);
  ctx.restore();
  return bounds;
}
