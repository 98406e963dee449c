import { DEG_TO_RAD } from '../geometry/vec';

/** A paint the context takes for fills and strokes. */
export type Paint = string | CanvasGradient | CanvasPattern;

const UNKNOWN = Symbol('unknown');
type Known<T> = T | typeof UNKNOWN;

interface Cached {
  fill: Known<Paint>;
  stroke: Known<Paint>;
  lineWidth: Known<number>;
  lineCap: Known<CanvasLineCap>;
  lineJoin: Known<CanvasLineJoin>;
  dash: Known<readonly number[]>;
  alpha: Known<number>;
  font: Known<string>;
  textAlign: Known<CanvasTextAlign>;
  textBaseline: Known<CanvasTextBaseline>;
  /** Whether the context holds the frame's own transform (not an item's rotation). */
  atBase: boolean;
}

const unknownState = (): Cached => ({
  fill: UNKNOWN,
  stroke: UNKNOWN,
  lineWidth: UNKNOWN,
  lineCap: UNKNOWN,
  lineJoin: UNKNOWN,
  dash: UNKNOWN,
  alpha: UNKNOWN,
  font: UNKNOWN,
  textAlign: UNKNOWN,
  textBaseline: UNKNOWN,
  atBase: true,
});

function sameDash(a: Known<readonly number[]>, b: readonly number[]): boolean {
  if (a === b) return true;
  if (a === UNKNOWN || a.length !== b.length) return false;
  for (let i = 0; i < b.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * The drawing state of one context over a run of items (usually one frame). Painters set every
 * property they draw with through it, so a value the context already holds is not written again,
 * and an item's rotation is undone by putting back the frame's transform instead of a save and
 * restore per item (both are slow on a canvas). `begin` saves the context once and `end`
 * restores it, so the caller gets its state back as it was.
 *
 * Whoever draws on the context between items without going through this object must call
 * `settle` first.
 */
export class PaintState {
  private cached: Cached = unknownState();
  private readonly stack: Cached[] = [];
  /**
   * The frame's transform and alpha, read when first needed: only `rotateAbout` and `alpha` change
   * them, and both read them first.
   */
  private base: DOMMatrix | null = null;
  private baseAlpha = 1;
  private baseAlphaRead = false;

  private constructor(readonly ctx: CanvasRenderingContext2D) {}

  static begin(ctx: CanvasRenderingContext2D): PaintState {
    ctx.save();
    return new PaintState(ctx);
  }

  /** Gives the context back as `begin` found it. */
  end(): void {
    this.ctx.restore();
  }

  /** Runs `paint` with a state of its own, leaving the context as it was. */
  static run(ctx: CanvasRenderingContext2D, paint: (state: PaintState) => void): void {
    const state = PaintState.begin(ctx);
    try {
      paint(state);
    } finally {
      state.end();
    }
  }

  /**
   * Puts the context back in the state `begin` found it in (for painters that read the current
   * alpha or transform, and for drawing of the caller's own) and forgets what it held.
   */
  settle(): void {
    this.ctx.restore();
    this.ctx.save();
    this.stack.length = 0;
    this.cached = unknownState();
  }

  /** A clip is only undone by restoring: `save` and `restore` bracket one. */
  save(): void {
    this.ctx.save();
    this.stack.push({ ...this.cached });
  }

  restore(): void {
    this.ctx.restore();
    const previous = this.stack.pop();
    this.cached = previous ?? unknownState();
  }

  /** The frame's transform: the one items without rotation are drawn with. */
  baseTransform(): DOMMatrix {
    if (!this.base) this.base = this.ctx.getTransform();
    return this.base;
  }

  /** Turns the context about (cx, cy) by `degrees` from the frame's transform; 0 leaves it unturned. */
  rotateAbout(cx: number, cy: number, degrees: number): void {
    if (!degrees) {
      this.unrotated();
      return;
    }
    const base = this.baseTransform();
    const ctx = this.ctx;
    if (!this.cached.atBase) ctx.setTransform(base.a, base.b, base.c, base.d, base.e, base.f);
    ctx.translate(cx, cy);
    ctx.rotate(degrees * DEG_TO_RAD);
    ctx.translate(-cx, -cy);
    this.cached.atBase = false;
  }

  /** Makes sure the context holds the frame's transform. */
  unrotated(): void {
    if (this.cached.atBase) return;
    const base = this.baseTransform();
    this.ctx.setTransform(base.a, base.b, base.c, base.d, base.e, base.f);
    this.cached.atBase = true;
  }

  /** Global alpha as a share of the frame's own alpha. */
  alpha(share: number): void {
    if (!this.baseAlphaRead) {
      this.baseAlpha = this.ctx.globalAlpha;
      this.baseAlphaRead = true;
    }
    const value = this.baseAlpha * share;
    if (this.cached.alpha === value) return;
    this.ctx.globalAlpha = value;
    this.cached.alpha = value;
  }

  fill(paint: Paint): void {
    if (this.cached.fill === paint) return;
    this.ctx.fillStyle = paint;
    this.cached.fill = paint;
  }

  stroke(paint: Paint): void {
    if (this.cached.stroke === paint) return;
    this.ctx.strokeStyle = paint;
    this.cached.stroke = paint;
  }

  lineWidth(width: number): void {
    if (this.cached.lineWidth === width) return;
    this.ctx.lineWidth = width;
    this.cached.lineWidth = width;
  }

  lineCap(cap: CanvasLineCap): void {
    if (this.cached.lineCap === cap) return;
    this.ctx.lineCap = cap;
    this.cached.lineCap = cap;
  }

  lineJoin(join: CanvasLineJoin): void {
    if (this.cached.lineJoin === join) return;
    this.ctx.lineJoin = join;
    this.cached.lineJoin = join;
  }

  /** The dash pattern; the array may be shared and is never changed here. */
  dash(pattern: readonly number[]): void {
    if (sameDash(this.cached.dash, pattern)) return;
    this.ctx.setLineDash(pattern as number[]);
    this.cached.dash = pattern;
  }

  font(font: string): void {
    if (this.cached.font === font) return;
    this.ctx.font = font;
    this.cached.font = font;
  }

  textAlign(align: CanvasTextAlign): void {
    if (this.cached.textAlign === align) return;
    this.ctx.textAlign = align;
    this.cached.textAlign = align;
  }

  textBaseline(baseline: CanvasTextBaseline): void {
    if (this.cached.textBaseline === baseline) return;
    this.ctx.textBaseline = baseline;
    this.cached.textBaseline = baseline;
  }
}

/** Starts drawing a run of items on `ctx`; pass the result to the painters and `end` it after. */
export function beginPaint(ctx: CanvasRenderingContext2D): PaintState {
  return PaintState.begin(ctx);
}

/** The given state when it paints on `ctx`, else a state of its own for one call. */
export function paintOn(
  ctx: CanvasRenderingContext2D,
  state: PaintState | undefined,
  paint: (state: PaintState) => void,
): void {
  if (state && state.ctx === ctx) paint(state);
  else PaintState.run(ctx, paint);
}
