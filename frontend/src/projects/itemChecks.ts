// Field checks on the items a project file carries. The stores take items as they come, so a
// number of 1e308, a text where a number belongs or a `points` that is not a list would reach the
// renderer and the spatial index unchecked: a file of a few hundred bytes could then hold the page
// for minutes. Every field the item model names is checked here when present; fields it does not
// name pass through untouched. The whiteboard's import of items uses these same checks.
import { ProjectContentError } from './content';

/** Far above what a person draws, far below what freezes the page. */
export const MAX_PROJECT_ITEMS = 100_000;
/** Item space, in units, that a position or a size may reach either side of 0. */
const COORDINATE_LIMIT = 10_000_000;
const MAX_FONT_SIZE = 2_000;
const MAX_TEXT_LENGTH = 50_000;
const MAX_LINE_WIDTH = 10_000;
const MAX_SCALE = 10_000;
const MAX_BLUR_RADIUS = 1_000;
const MAX_ID_LENGTH = 1_000;
const MAX_NAME_LENGTH = 200;
const MAX_GRADIENT_STOPS = 100;

const tooManyItemsMessage = (count: number) =>
  `This project holds ${count.toLocaleString('en-US')} items; at most ${MAX_PROJECT_ITEMS.toLocaleString('en-US')} can be opened.`;

/** The problem with a value, naming it by `path`, or null when it is fine. */
type Check = (value: unknown, path: string) => string | null;

interface Field {
  check: Check;
  required?: boolean;
}
type Schema = Readonly<Record<string, Field>>;

const format = (n: number) => (Math.abs(n) >= 1e4 ? n.toLocaleString('en-US') : String(n));

const describe = (value: unknown): string => {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'a list';
  if (typeof value === 'string')
    return value.length > 20 ? `a text of ${format(value.length)} characters` : `"${value}"`;
  return typeof value === 'object' ? 'an object' : String(value);
};

const num =
  (min: number, max: number): Check =>
  (v, path) =>
    typeof v === 'number' && Number.isFinite(v) && v >= min && v <= max
      ? null
      : `${path} must be a number from ${format(min)} to ${format(max)}, found ${describe(v)}`;

const integer =
  (limit: number): Check =>
  (v, path) =>
    Number.isSafeInteger(v) && Math.abs(v as number) <= limit
      ? null
      : `${path} must be a whole number within ±${format(limit)}, found ${describe(v)}`;

const text =
  (maxLength: number): Check =>
  (v, path) => {
    if (typeof v !== 'string') return `${path} must be a text, found ${describe(v)}`;
    return v.length <= maxLength
      ? null
      : `${path} must be a text of at most ${format(maxLength)} characters, found ${format(v.length)}`;
  };

const flag: Check = (v, path) =>
  typeof v === 'boolean' ? null : `${path} must be true or false, found ${describe(v)}`;

const record =
  (schema: Schema): Check =>
  (v, path) => {
    if (typeof v !== 'object' || v === null || Array.isArray(v))
      return `${path} must be an object, found ${describe(v)}`;
    const item = v as Record<string, unknown>;
    for (const key in schema) {
      const { check, required } = schema[key];
      const value = item[key];
      if (value === undefined) {
        if (required) return `${path}.${key} is missing`;
        continue;
      }
      const problem = check(value, `${path}.${key}`);
      if (problem) return problem;
    }
    return null;
  };

const list =
  (of: Schema, maxLength = Infinity): Check =>
  (v, path) => {
    if (!Array.isArray(v)) return `${path} must be a list, found ${describe(v)}`;
    if (v.length > maxLength)
      return `${path} must hold at most ${format(maxLength)} entries, found ${format(v.length)}`;
    const entry = record(of);
    for (let i = 0; i < v.length; i++) {
      const problem = entry(v[i], `${path}[${i}]`);
      if (problem) return problem;
    }
    return null;
  };

const COORD = num(-COORDINATE_LIMIT, COORDINATE_LIMIT);
const LINE_WIDTH = num(0, MAX_LINE_WIDTH);
const PERCENT = num(0, 100);
const COLOUR = text(MAX_NAME_LENGTH);
const NAME = text(MAX_NAME_LENGTH);
const ID = text(MAX_ID_LENGTH);
const FONT_SIZE = num(0, MAX_FONT_SIZE);
const need = (check: Check): Field => ({ check, required: true });
const may = (check: Check): Field => ({ check });

const GRADIENT = record({
  angle: may(COORD),
  stops: may(list({ color: may(COLOUR), position: may(num(-COORDINATE_LIMIT, COORDINATE_LIMIT)) }, MAX_GRADIENT_STOPS)),
});
const FILL = record({ type: may(NAME), color: may(COLOUR), gradient: may(GRADIENT) });
const BORDER = record({ width: may(LINE_WIDTH), type: may(NAME), roundness: may(COORD), fill: may(FILL) });
const POINTS = list({
  x: need(COORD),
  y: need(COORD),
  pressure: may(num(0, 1)),
  // Milliseconds since the epoch.
  timestamp: may(num(-1e15, 1e15)),
});

const BASE: Schema = { id: need(ID), type: need(NAME), zIndex: may(num(-1e12, 1e12)) };
const TRANSFORM: Schema = {
  x: may(COORD),
  y: may(COORD),
  scaleX: may(num(-MAX_SCALE, MAX_SCALE)),
  scaleY: may(num(-MAX_SCALE, MAX_SCALE)),
  rotation: may(COORD),
};
const TEXT_STYLE_FLAGS = ['bold', 'italic', 'underline', 'strikethrough'] as const;

const SHAPE: Schema = {
  ...BASE,
  x: need(COORD),
  y: need(COORD),
  width: need(COORD),
  height: need(COORD),
  rotation: may(COORD),
  fill: may(FILL),
  opacity: may(PERCENT),
  border: may(BORDER),
  text: may(text(MAX_TEXT_LENGTH)),
  textColor: may(COLOUR),
  textFontFamily: may(NAME),
  textFontSize: may(FONT_SIZE),
  ...Object.fromEntries(TEXT_STYLE_FLAGS.map((f) => [`text${f[0].toUpperCase()}${f.slice(1)}`, may(flag)] as const)),
  textAlign: may(NAME),
  textBackgroundColor: may(COLOUR),
  calloutMode: may(NAME),
  calloutVariant: may(NAME),
  calloutColor: may(COLOUR),
  calloutNumber: may(integer(1e9)),
};

const STROKE: Schema = {
  ...BASE,
  ...TRANSFORM,
  points: need(POINTS),
  color: may(COLOUR),
  width: may(LINE_WIDTH),
  opacity: may(PERCENT),
};

const PEN: Schema = { ...STROKE, smoothing: may(PERCENT), isEraser: may(flag) };
const HIGHLIGHTER: Schema = { ...STROKE, tipStyle: may(NAME) };

const SEGMENT: Schema = {
  ...BASE,
  ...TRANSFORM,
  startX: may(COORD),
  startY: may(COORD),
  endX: may(COORD),
  endY: may(COORD),
  style: may(NAME),
  width: may(LINE_WIDTH),
  color: may(COLOUR),
  gradient: may(GRADIENT),
  opacity: may(PERCENT),
};
const LINE: Schema = {
  ...SEGMENT,
  startX: need(COORD),
  startY: need(COORD),
  endX: need(COORD),
  endY: need(COORD),
  startCap: may(NAME),
  endCap: may(NAME),
};
const ARROW: Schema = {
  ...SEGMENT,
  headType: may(NAME),
  doubleEnded: may(flag),
  routeType: may(NAME),
  sourceShapeId: may(ID),
  targetShapeId: may(ID),
  sourcePort: may(NAME),
  targetPort: may(NAME),
};

const TEXT: Schema = {
  ...BASE,
  text: may(text(MAX_TEXT_LENGTH)),
  x: may(COORD),
  y: may(COORD),
  fontFamily: may(NAME),
  fontSize: may(FONT_SIZE),
  color: may(COLOUR),
  gradient: may(GRADIENT),
  opacity: may(PERCENT),
  rotation: may(COORD),
  ...Object.fromEntries(TEXT_STYLE_FLAGS.map((f) => [f, may(flag)] as const)),
  textAlign: may(NAME),
  backgroundColor: may(COLOUR),
  width: may(COORD),
  height: may(COORD),
};

// The data URL itself is checked by `checkItemImages`, which has its own message.
const IMAGE: Schema = {
  ...BASE,
  x: need(COORD),
  y: need(COORD),
  width: need(COORD),
  height: need(COORD),
  rotation: may(COORD),
  opacity: may(PERCENT),
  dataUrl: need(text(Infinity)),
  sourceWidth: may(num(0, COORDINATE_LIMIT)),
  sourceHeight: may(num(0, COORDINATE_LIMIT)),
};

const EFFECT: Schema = {
  ...BASE,
  ...TRANSFORM,
  effectType: may(NAME),
  points: need(POINTS),
  strokeWidth: may(LINE_WIDTH),
  opacity: may(PERCENT),
  blurRadius: may(num(0, MAX_BLUR_RADIUS)),
  pixelSize: may(num(0, MAX_LINE_WIDTH)),
  redactColor: may(COLOUR),
  redactPattern: may(NAME),
};

const SCHEMAS: Readonly<Record<string, Schema>> = {
  shapes: SHAPE,
  penStrokes: PEN,
  highlighterStrokes: HIGHLIGHTER,
  lineStrokes: LINE,
  arrowStrokes: ARROW,
  textItems: TEXT,
  whiteboardImages: IMAGE,
  screenshotImages: IMAGE,
  effectRegions: EFFECT,
};

const badItemMessage = (problem: string) => `This project holds an item that cannot be loaded: ${problem}.`;

/**
 * Refuses item lists that are not lists of records with sound fields, naming the first fault
 * (for example "shapes[3].width must be a number from -10,000,000 to 10,000,000, found 1e+308"),
 * and more items than MAX_PROJECT_ITEMS. Lists other than `keys` are left alone.
 */
export function checkProjectItems(items: Record<string, unknown>, keys: readonly string[]): void {
  let count = 0;
  for (const key of keys) {
    const entries = items[key];
    if (entries === undefined) continue;
    if (!Array.isArray(entries)) throw new ProjectContentError(badItemMessage(`${key} must be a list`));
    count += entries.length;
  }
  if (count > MAX_PROJECT_ITEMS) throw new ProjectContentError(tooManyItemsMessage(count));
  for (const key of keys) {
    const schema = SCHEMAS[key];
    const entries = items[key] as readonly unknown[] | undefined;
    if (!schema || !entries) continue;
    const check = record(schema);
    for (let i = 0; i < entries.length; i++) {
      const problem = check(entries[i], `${key}[${i}]`);
      if (problem) throw new ProjectContentError(badItemMessage(problem));
    }
  }
}

const CANVAS_VIEW = record({
  zoom: need(num(0.001, 1_000)),
  panX: need(num(-1e12, 1e12)),
  panY: need(num(-1e12, 1e12)),
});

/** The whiteboard's view record: finite numbers, a zoom above 0. */
export function checkCanvasView(canvas: object): void {
  const problem = CANVAS_VIEW(canvas, 'canvas');
  if (problem) throw new ProjectContentError(`This project's view cannot be restored: ${problem}.`);
}
