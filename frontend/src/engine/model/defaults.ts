import type {
  ArrowHeadType,
  Border,
  Colour,
  EffectType,
  Fill,
  Gradient,
  LineCap,
  LineStyle,
  RedactPattern,
  ShapeItem,
  ShapeType,
} from './types';
import { theme } from '../../theme/tokens';

export interface ShapeStyle {
  type: ShapeType | (string & {});
  fill: Fill;
  opacity: number;
  border: Border;
}

export interface PenDefaults {
  color: Colour;
  width: number;
  opacity: number;
  smoothing: number;
}

export interface HighlighterDefaults {
  color: Colour;
  width: number;
  opacity: number;
  tipStyle: 'round';
}

export interface LineDefaults {
  style: LineStyle;
  width: number;
  color: Colour;
  opacity: number;
  /** The caps last chosen in the line bar; new lines start with them. */
  startCap?: LineCap;
  endCap?: LineCap;
}

export interface ArrowDefaults {
  style: LineStyle;
  headType: ArrowHeadType;
  width: number;
  color: Colour;
  opacity: number;
}

export interface TextDefaults {
  fontFamily: string;
  fontSize: number;
  color: Colour;
  opacity: number;
  rotation: number;
  gradient?: Gradient;
  backgroundColor?: Colour;
}

export interface EffectDefaults {
  effectType: EffectType;
  opacity: number;
  blurRadius: number;
  pixelSize: number;
  redactColor: Colour;
  strokeWidth: number;
  /** Written by the effects panel; absent means "solid". */
  redactPattern?: RedactPattern;
}

export const BRAND_TEAL = theme.color.accent;
const SHAPE_BLUE = '#2897DC';

export const defaultShapeStyle: ShapeStyle = {
  type: 'rectangle',
  fill: { type: 'solid', color: SHAPE_BLUE },
  opacity: 20,
  border: { width: 3, type: 'solid', roundness: 12, fill: { type: 'solid', color: SHAPE_BLUE } },
};

export const defaultPenDefaults: PenDefaults = { color: BRAND_TEAL, width: 4, opacity: 100, smoothing: 50 };

export const defaultHighlighterDefaults: HighlighterDefaults = {
  color: BRAND_TEAL,
  width: 12,
  opacity: 40,
  tipStyle: 'round',
};

export const defaultLineDefaults: LineDefaults = { style: 'solid', width: 4, color: BRAND_TEAL, opacity: 100 };

export const defaultArrowDefaults: ArrowDefaults = {
  style: 'solid',
  headType: 'thin',
  width: 4,
  color: BRAND_TEAL,
  opacity: 100,
};

export const defaultTextDefaults: TextDefaults = {
  fontFamily: 'Inter',
  fontSize: 24,
  color: '#000000',
  opacity: 100,
  rotation: 0,
};

export const defaultEffectDefaults: EffectDefaults = {
  effectType: 'blur',
  opacity: 100,
  blurRadius: 10,
  pixelSize: 10,
  redactColor: '#000000',
  strokeWidth: 30,
};

/** What the port gestures give a new connector. */
export const connectorDefaults: ArrowDefaults = {
  style: 'solid',
  headType: 'thin',
  width: 3,
  color: theme.color.ink,
  opacity: 100,
};

/** Every tool-default record of a store, as it starts. */
export interface ToolDefaults {
  defaults: ShapeStyle;
  penDefaults: PenDefaults;
  highlighterDefaults: HighlighterDefaults;
  lineDefaults: LineDefaults;
  arrowDefaults: ArrowDefaults;
  textDefaults: TextDefaults;
  effectDefaults: EffectDefaults;
}

export function initialToolDefaults(): ToolDefaults {
  return {
    defaults: defaultShapeStyle,
    penDefaults: defaultPenDefaults,
    highlighterDefaults: defaultHighlighterDefaults,
    lineDefaults: defaultLineDefaults,
    arrowDefaults: defaultArrowDefaults,
    textDefaults: defaultTextDefaults,
    effectDefaults: defaultEffectDefaults,
  };
}

const copyFill = (fill: Fill): Fill =>
  fill.gradient
    ? { ...fill, gradient: { ...fill.gradient, stops: fill.gradient.stops.map((s) => ({ ...s })) } }
    : { ...fill };

/** A shape's values without `id` and `zIndex`, styled by `defaults`; nested records are copies. */
export function createShapeFromDefaults(
  defaults: ShapeStyle,
  x: number,
  y: number,
  width: number,
  height: number,
): Omit<ShapeItem, 'id' | 'zIndex'> {
  return {
    type: defaults.type,
    x,
    y,
    width,
    height,
    rotation: 0,
    fill: copyFill(defaults.fill),
    opacity: defaults.opacity,
    border: { ...defaults.border, fill: copyFill(defaults.border.fill) },
  };
}
