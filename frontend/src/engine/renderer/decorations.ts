// Selection frames, handles, hover marks and the rotation icon. Sizes are written k / s: k screen
// pixels at every zoom, s being screen pixels per item unit.
import { penBounds } from '../geometry/bounds';
import { growBox, type Box } from '../geometry/rect';
import { getTextItemBounds } from '../geometry/textLayout';
import { penRotationCentre } from '../hit/itemHits';
import type {
  ArrowStroke,
  LineStroke,
  PenStroke,
  ShapeItem,
  TextItem,
  ScreenshotImage,
  WhiteboardImage,
} from '../model';
import { theme } from '../../theme/tokens';

const ROTATION_ICON_PATHS = [
  'M17.5091 16.5492H14.1765C10.8829 16.5492 9.23607 16.5492 7.97806 15.9082C6.87149 15.3444 5.97182 14.4447 5.40799 13.3382C4.767 12.0801 4.767 10.4333 4.767 7.13969V0.866669M0.866211 4.76746L4.767 0.866669L8.6678 4.76746',
  'M4.76758 5.76775V7.13997C4.76758 10.4336 4.76758 12.0804 5.40856 13.3384C5.97239 14.445 6.87206 15.3447 7.97863 15.9085C9.23664 16.5495 10.8835 16.5495 14.1771 16.5495H20.4501M16.5493 20.4503L20.4501 16.5495L16.5493 12.6487',
];
let iconPaths: Path2D[] | null = null;

function turn(ctx: CanvasRenderingContext2D, cx: number, cy: number, degrees: number | undefined): void {
  if (!degrees) return;
  ctx.translate(cx, cy);
  ctx.rotate((degrees * Math.PI) / 180);
  ctx.translate(-cx, -cy);
}

export function drawRotationIcon(ctx: CanvasRenderingContext2D, x: number, y: number, s: number): void {
  iconPaths ??= ROTATION_ICON_PATHS.map((d) => new Path2D(d));
  ctx.save();
  ctx.translate(x, y);
  const k = 26 / s / 22;
  ctx.scale(k, k);
  ctx.translate(-11, -11);
  ctx.strokeStyle = theme.color.faint;
  ctx.lineWidth = 1.73333;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.setLineDash([]);
  for (const p of iconPaths) ctx.stroke(p);
  ctx.restore();
}

interface FrameLook {
  frame: string;
  handle: string;
  sideOffset: number;
}

const SHAPE_LOOK: FrameLook = { frame: '#0561A6', handle: '#2897DC', sideOffset: 20.5 };
const IMAGE_LOOK: FrameLook = { frame: '#0F766E', handle: theme.color.accent, sideOffset: 20.5 };
const TEXT_LOOK: FrameLook = { frame: '#0F766E', handle: theme.color.accent, sideOffset: 15 };

/** The frame, four corner squares, four side discs and (unless hidden) the rotation icon. */
function drawBoxSelection(
  ctx: CanvasRenderingContext2D,
  b: Box,
  rotation: number | undefined,
  s: number,
  look: FrameLook,
  hideIcons: boolean,
): void {
  const cx = b.x + b.width / 2;
  const cy = b.y + b.height / 2;
  ctx.save();
  turn(ctx, cx, cy, rotation);
  ctx.setLineDash([]);
  ctx.strokeStyle = look.frame;
  ctx.lineWidth = 1 / s;
  ctx.strokeRect(b.x, b.y, b.width, b.height);
  ctx.fillStyle = '#FFFFFF';
  ctx.strokeStyle = look.handle;
  ctx.lineWidth = 2 / s;
  const half = 5 / s;
  for (const [x, y] of [
    [b.x, b.y],
    [b.x + b.width, b.y],
    [b.x + b.width, b.y + b.height],
    [b.x, b.y + b.height],
  ]) {
    ctx.beginPath();
    ctx.roundRect(x - half, y - half, 2 * half, 2 * half, 3 / s);
    ctx.fill();
    ctx.stroke();
  }
  const o = look.sideOffset / s;
  for (const [x, y] of [
    [cx, b.y - o],
    [b.x + b.width + o, cy],
    [cx, b.y + b.height + o],
    [b.x - o, cy],
  ]) {
    ctx.beginPath();
    ctx.arc(x, y, 5 / s, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  }
  if (!hideIcons) drawRotationIcon(ctx, b.x - 29 / s, b.y + b.height + 29 / s, s);
  ctx.restore();
}

export const drawShapeSelection = (ctx: CanvasRenderingContext2D, shape: ShapeItem, s: number, hideIcons: boolean) =>
  drawBoxSelection(ctx, shape, shape.rotation, s, SHAPE_LOOK, hideIcons);

export const drawImageSelection = (
  ctx: CanvasRenderingContext2D,
  image: WhiteboardImage | ScreenshotImage,
  s: number,
  hideIcons: boolean,
) => drawBoxSelection(ctx, image, image.rotation, s, IMAGE_LOOK, hideIcons);

export const drawTextSelection = (ctx: CanvasRenderingContext2D, item: TextItem, s: number, hideIcons: boolean) =>
  drawBoxSelection(ctx, getTextItemBounds(item), item.rotation, s, TEXT_LOOK, hideIcons);

export function drawPenSelection(
  ctx: CanvasRenderingContext2D,
  stroke: PenStroke,
  s: number,
  hideIcons: boolean,
): void {
  const b = growBox(penBounds(stroke), 8 / s);
  const centre = penRotationCentre(stroke);
  ctx.save();
  if (centre) turn(ctx, centre.x, centre.y, stroke.rotation);
  ctx.setLineDash([]);
  ctx.strokeStyle = '#2BBAA0';
  ctx.lineWidth = 1.5 / s;
  ctx.strokeRect(b.x, b.y, b.width, b.height);
  ctx.fillStyle = '#2BBAA0';
  ctx.strokeStyle = '#FFFFFF';
  for (const fx of [0, 0.5, 1]) {
    for (const fy of [0, 0.5, 1]) {
      if (fx === 0.5 && fy === 0.5) continue;
      ctx.beginPath();
      ctx.arc(b.x + fx * b.width, b.y + fy * b.height, 4 / s, 0, Math.PI * 2);
      ctx.fill();
      ctx.stroke();
    }
  }
  if (!hideIcons) drawRotationIcon(ctx, b.x - 29 / s, b.y + b.height + 29 / s, s);
  ctx.restore();
}

/** End dots of a selected line: 8 screen pixels at s = 1, growing as sqrt(s), kept within 5-10. */
export const lineEndRadius = (s: number): number => Math.max(5 / s, Math.min(10 / s, (8 * Math.sqrt(s)) / s));

export function drawLineSelection(ctx: CanvasRenderingContext2D, line: LineStroke, s: number, hideIcons = false): void {
  const r = lineEndRadius(s);
  ctx.save();
  ctx.setLineDash([]);
  ctx.fillStyle = '#FFFFFF';
  ctx.strokeStyle = '#10B981';
  ctx.lineWidth = 2.5 / s;
  ctx.shadowColor = 'rgba(0, 0, 0, 0.4)';
  ctx.shadowBlur = 6 / s;
  ctx.shadowOffsetY = 2 / s;
  for (const [x, y] of [
    [line.startX, line.startY],
    [line.endX, line.endY],
  ]) {
    ctx.beginPath();
    ctx.arc(x, y, r, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  }
  ctx.restore();
  if (!hideIcons)
    drawRotationIcon(ctx, (line.startX + line.endX) / 2 - 36 / s, (line.startY + line.endY) / 2 + 36 / s, s);
}

export function drawArrowSelection(
  ctx: CanvasRenderingContext2D,
  arrow: ArrowStroke,
  s: number,
  hideIcons: boolean,
): void {
  const half = 5 / s;
  ctx.save();
  ctx.setLineDash([]);
  ctx.strokeStyle = theme.color.accent;
  ctx.lineWidth = 2 / s;
  ctx.shadowColor = 'rgba(53, 158, 146, 0.4)';
  ctx.shadowBlur = 4 / s;
  for (const [x, y, attached] of [
    [arrow.startX, arrow.startY, Boolean(arrow.sourceShapeId)],
    [arrow.endX, arrow.endY, Boolean(arrow.targetShapeId)],
  ] as const) {
    ctx.fillStyle = attached ? theme.color.accent : '#FFFFFF';
    ctx.beginPath();
    ctx.roundRect(x - half, y - half, 2 * half, 2 * half, 3 / s);
    ctx.fill();
    ctx.stroke();
  }
  ctx.restore();
  if (!arrow.sourceShapeId && !arrow.targetShapeId && !hideIcons) {
    drawRotationIcon(ctx, (arrow.startX + arrow.endX) / 2 - 36 / s, (arrow.startY + arrow.endY) / 2 + 36 / s, s);
  }
}

/** Pen and image hover: the box grown by 4 screen pixels, a soft green rounded outline. */
export function drawHoverOutline(ctx: CanvasRenderingContext2D, box: Box, s: number): void {
  const b = growBox(box, 4 / s);
  ctx.save();
  ctx.setLineDash([]);
  ctx.strokeStyle = 'rgba(16, 185, 129, 0.5)';
  ctx.lineWidth = 3 / s;
  ctx.beginPath();
  ctx.roundRect(b.x, b.y, b.width, b.height, 4 / s);
  ctx.stroke();
  ctx.restore();
}

export function drawTextHover(ctx: CanvasRenderingContext2D, item: TextItem, s: number): void {
  const box = getTextItemBounds(item);
  const b = growBox(box, 8 / s);
  ctx.save();
  ctx.setLineDash([]);
  ctx.fillStyle = 'rgba(91, 181, 152, 0.08)';
  ctx.strokeStyle = 'rgba(91, 181, 152, 0.5)';
  ctx.lineWidth = 2 / s;
  ctx.beginPath();
  ctx.roundRect(b.x, b.y, b.width, b.height, 6 / s);
  ctx.fill();
  ctx.stroke();
  const cx = box.x + box.width;
  const cy = box.y;
  ctx.fillStyle = '#5BB598';
  ctx.shadowColor = 'rgba(91, 181, 152, 0.5)';
  ctx.shadowBlur = 4 / s;
  ctx.beginPath();
  ctx.arc(cx, cy, 8 / s, 0, Math.PI * 2);
  ctx.fill();
  ctx.shadowColor = 'transparent';
  ctx.shadowBlur = 0;
  const q = 8 / s;
  ctx.strokeStyle = '#FFFFFF';
  ctx.lineWidth = 1.5 / s;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.beginPath();
  ctx.moveTo(cx - 0.3 * q, cy + 0.3 * q);
  ctx.lineTo(cx + 0.3 * q, cy - 0.3 * q);
  ctx.moveTo(cx + 0.15 * q, cy - 0.45 * q);
  ctx.lineTo(cx + 0.45 * q, cy - 0.15 * q);
  ctx.stroke();
  ctx.restore();
}

/** A dashed outline: multi-selection boxes, the selected effect region and the marquee. */
export function drawDashedBox(ctx: CanvasRenderingContext2D, b: Box, s: number, colour: string, fill?: string): void {
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.lineWidth = 2 / s;
  ctx.setLineDash([6 / s, 4 / s]);
  if (fill) {
    ctx.fillStyle = fill;
    ctx.fillRect(b.x, b.y, b.width, b.height);
  }
  ctx.strokeRect(b.x, b.y, b.width, b.height);
  ctx.restore();
}
