// Tool defaults of a store: each update merges a patch into its record.
import type {
  ArrowDefaults,
  Border,
  EffectDefaults,
  Fill,
  HighlighterDefaults,
  LineDefaults,
  PenDefaults,
  ShapeStyle,
  TextDefaults,
} from '../model';
import { clampWidth, HIGHLIGHTER_WIDTH_RANGE } from './constants';
import type { ItemStoreCore } from './itemStore';

export function updateDefaults(core: ItemStoreCore, patch: Partial<ShapeStyle>): void {
  core.change({ defaults: { ...core.getState().defaults, ...patch } }, 'skip');
}

export function updateDefaultFill(core: ItemStoreCore, patch: Partial<Fill>): void {
  const { defaults } = core.getState();
  core.change({ defaults: { ...defaults, fill: { ...defaults.fill, ...patch } } }, 'skip');
}

export function updateDefaultBorder(core: ItemStoreCore, patch: Partial<Border>): void {
  const { defaults } = core.getState();
  core.change({ defaults: { ...defaults, border: { ...defaults.border, ...patch } } }, 'skip');
}

export function updateDefaultBorderFill(core: ItemStoreCore, patch: Partial<Fill>): void {
  const { defaults } = core.getState();
  core.change(
    { defaults: { ...defaults, border: { ...defaults.border, fill: { ...defaults.border.fill, ...patch } } } },
    'skip',
  );
}

export function updatePenDefaults(core: ItemStoreCore, patch: Partial<PenDefaults>): void {
  const merged = { ...core.getState().penDefaults, ...patch };
  if (patch.width !== undefined) merged.width = clampWidth(patch.width, core.config.penWidthRange);
  core.change({ penDefaults: merged }, 'skip');
}

export function updateHighlighterDefaults(core: ItemStoreCore, patch: Partial<HighlighterDefaults>): void {
  const merged = { ...core.getState().highlighterDefaults, ...patch };
  if (patch.width !== undefined) merged.width = clampWidth(patch.width, HIGHLIGHTER_WIDTH_RANGE);
  core.change({ highlighterDefaults: merged }, 'skip');
}

export const updateLineDefaults = (core: ItemStoreCore, patch: Partial<LineDefaults>) =>
  core.change({ lineDefaults: { ...core.getState().lineDefaults, ...patch } }, 'skip');

export const updateArrowDefaults = (core: ItemStoreCore, patch: Partial<ArrowDefaults>) =>
  core.change({ arrowDefaults: { ...core.getState().arrowDefaults, ...patch } }, 'skip');

export const updateTextDefaults = (core: ItemStoreCore, patch: Partial<TextDefaults>) =>
  core.change({ textDefaults: { ...core.getState().textDefaults, ...patch } }, 'skip');

export const updateEffectDefaults = (core: ItemStoreCore, patch: Partial<EffectDefaults>) =>
  core.change({ effectDefaults: { ...core.getState().effectDefaults, ...patch } }, 'skip');
