// Small key helpers shared by every drawing surface: editable targets, zoom keys, brackets, item
// moves, cycling, and the arrow-key state that turns held keys into nudge directions.
import {
  isArrowStroke,
  isEffectRegion,
  isHighlighterStroke,
  isLineStroke,
  isPenStroke,
  type Drawable,
  type StrokePoint,
} from '../model';

export function isEditableTarget(target: EventTarget | null): boolean {
  const el = target as (HTMLElement & { isContentEditable?: boolean }) | null;
  if (!el || typeof el !== 'object' || !('tagName' in el)) return false;
  const tag = String(el.tagName).toUpperCase();
  return (
    tag === 'INPUT' ||
    tag === 'TEXTAREA' ||
    tag === 'SELECT' ||
    el.isContentEditable === true ||
    el.getAttribute?.('contenteditable') === 'true'
  );
}

export interface KeyLike {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  shiftKey?: boolean;
}

export type ZoomKeyAction = 'in' | 'out' | 'reset';

export function getZoomKeyAction(e: KeyLike): ZoomKeyAction | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  if (e.code === 'Equal' || e.code === 'NumpadAdd' || e.key === '+' || e.key === '=') return 'in';
  if (e.code === 'Minus' || e.code === 'NumpadSubtract' || e.key === '-' || e.key === '_') return 'out';
  if (e.code === 'Digit0' || e.code === 'Numpad0' || e.key === '0') return 'reset';
  return null;
}

export const isBracketRight = (e: KeyLike): boolean => e.key === ']' || e.code === 'BracketRight';
export const isBracketLeft = (e: KeyLike): boolean => e.key === '[' || e.code === 'BracketLeft';

/** The fields that move an item by (dx, dy); null when the item lacks them. Links stay as they are. */
export function getMovePatch(item: Drawable, dx: number, dy: number): Partial<Drawable> | null {
  // Records from a file may lack fields their type promises: those give no patch.
  if (isPenStroke(item) || isHighlighterStroke(item) || isEffectRegion(item)) {
    const points: readonly StrokePoint[] | undefined = item.points;
    return points ? { points: points.map((p) => ({ ...p, x: p.x + dx, y: p.y + dy })) } : null;
  }
  if (isLineStroke(item) || isArrowStroke(item)) {
    const { startX, startY, endX, endY } = item;
    if ([startX, startY, endX, endY].some((v) => typeof v !== 'number')) return null;
    return { startX: startX + dx, startY: startY + dy, endX: endX + dx, endY: endY + dy };
  }
  if (typeof item.x !== 'number' || typeof item.y !== 'number') return null;
  return { x: item.x + dx, y: item.y + dy };
}

export function cycleItem<T>(
  list: readonly T[],
  current: T | null | undefined,
  direction: 'forward' | 'backward',
): T | null {
  if (list.length === 0) return null;
  const at = current == null ? -1 : list.indexOf(current);
  if (at < 0) return direction === 'forward' ? list[0] : list[list.length - 1];
  const step = direction === 'forward' ? 1 : -1;
  return list[(at + step + list.length) % list.length];
}

export function lockToDominantAxis(dx: number, dy: number): { dx: number; dy: number } {
  return Math.abs(dx) >= Math.abs(dy) ? { dx, dy: 0 } : { dx: 0, dy };
}

export type ArrowKeyId = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';
const ARROW_KEYS: readonly ArrowKeyId[] = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];

export function getArrowKeyId(e: KeyLike): ArrowKeyId | null {
  if (e.code && (ARROW_KEYS as readonly string[]).includes(e.code)) return e.code as ArrowKeyId;
  if ((ARROW_KEYS as readonly string[]).includes(e.key)) return e.key as ArrowKeyId;
  return null;
}

/** Nudge steps in item units. */
export const NUDGE_STEP = 8;
export const NUDGE_STEP_SHIFT = 40;
/** A key counts as recently pressed, and a released key stays held, this long. */
export const ARROW_MEMORY_MS = 500;

export interface Clock {
  now(): number;
  setTimeout(task: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realClock: Clock = {
  now: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

type DirectionSet = ReadonlySet<ArrowKeyId>;
const isDiagonal = (set: DirectionSet) =>
  (set.has('ArrowUp') || set.has('ArrowDown')) && (set.has('ArrowLeft') || set.has('ArrowRight'));

/**
 * Held arrow keys and the diagonal they last made. Two keys pressed within the memory window
 * move diagonally even if the first was already let go; a diagonal continues while any arrow
 * stays held, and is forgotten once none has been held for the window.
 */
export class ArrowKeyState {
  private readonly held = new Set<ArrowKeyId>();
  private readonly pressedAt: Record<ArrowKeyId, number> = { ArrowUp: 0, ArrowDown: 0, ArrowLeft: 0, ArrowRight: 0 };
  private readonly releases = new Map<ArrowKeyId, unknown>();
  private diagonal: DirectionSet | null = null;

  constructor(private readonly clock: Clock = realClock) {}

  press(key: ArrowKeyId): void {
    this.cancelRelease(key);
    this.pressedAt[key] = this.clock.now();
    this.held.add(key);
    if (isDiagonal(this.held)) this.diagonal = new Set(this.held);
  }

  scheduleRelease(key: ArrowKeyId): void {
    this.cancelRelease(key);
    this.releases.set(
      key,
      this.clock.setTimeout(() => {
        this.releases.delete(key);
        this.held.delete(key);
        if (this.held.size === 0) this.diagonal = null;
      }, ARROW_MEMORY_MS),
    );
  }

  reset(): void {
    for (const key of [...this.releases.keys()]) this.cancelRelease(key);
    this.held.clear();
    this.diagonal = null;
    for (const key of ARROW_KEYS) this.pressedAt[key] = 0;
  }

  /** Whether any arrow key still counts as held. */
  get anyHeld(): boolean {
    return this.held.size > 0;
  }

  delta(step: number): { dx: number; dy: number } {
    if (this.held.size === 0) {
      this.diagonal = null;
      return { dx: 0, dy: 0 };
    }
    const now = this.clock.now();
    const recentlyPressed = (key: ArrowKeyId) =>
      this.pressedAt[key] > 0 && now - this.pressedAt[key] <= ARROW_MEMORY_MS;
    const pick = (a: ArrowKeyId, b: ArrowKeyId): ArrowKeyId | null => {
      if (recentlyPressed(a) && this.pressedAt[a] >= this.pressedAt[b]) return a;
      if (recentlyPressed(b)) return b;
      return null;
    };
    const vertical = pick('ArrowUp', 'ArrowDown');
    const horizontal = pick('ArrowLeft', 'ArrowRight');
    const recent: DirectionSet | null = vertical && horizontal ? new Set([vertical, horizontal]) : null;
    const heldDiagonal = isDiagonal(this.held);
    if (heldDiagonal) this.diagonal = new Set(this.held);
    if (recent) this.diagonal = recent;
    const used: DirectionSet = !heldDiagonal && recent ? recent : (this.diagonal ?? this.held);
    const axis = (neg: ArrowKeyId, pos: ArrowKeyId) =>
      used.has(neg) && !used.has(pos) ? -step : used.has(pos) && !used.has(neg) ? step : 0;
    return { dx: axis('ArrowLeft', 'ArrowRight'), dy: axis('ArrowUp', 'ArrowDown') };
  }

  private cancelRelease(key: ArrowKeyId): void {
    const handle = this.releases.get(key);
    if (handle !== undefined) this.clock.clearTimeout(handle);
    this.releases.delete(key);
  }
}

/** The page's arrow-key state. */
export const pageArrowKeys = new ArrowKeyState();
