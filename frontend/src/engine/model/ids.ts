import type { Drawable } from './types';

export const ID_PREFIX = 'drawable_';

/** "drawable_" + counter + "_" + creation time in ms. */
export function makeItemId(counter: number, nowMs: number): string {
  return `${ID_PREFIX}${counter}_${nowMs}`;
}

const COUNTER_IN_ID = /drawable_(\d+)_/;

/** The id counter after loading: one past the largest counter found in ids, 1 when none. */
export function nextIdCounter(items: Iterable<Pick<Drawable, 'id'>>): number {
  let max = 0;
  for (const item of items) {
    if (typeof item.id !== 'string') continue;
    const match = COUNTER_IN_ID.exec(item.id);
    if (match) max = Math.max(max, Number(match[1]));
  }
  return max + 1;
}

/** Loaded data is not checked, so a missing or non-numeric zIndex counts as 0. */
export function zIndexOf(item: Pick<Drawable, 'zIndex'>): number {
  const z = item.zIndex as unknown;
  return typeof z === 'number' && Number.isFinite(z) ? z : 0;
}

/** The zIndex counter after loading: one past the largest zIndex, 1 when nothing is loaded. */
export function nextZIndexCounter(items: Iterable<Pick<Drawable, 'zIndex'>>): number {
  let max: number | null = null;
  for (const item of items) {
    const z = zIndexOf(item);
    max = max === null ? z : Math.max(max, z);
  }
  return max === null ? 1 : Math.floor(max) + 1;
}

let spotlightCounter = 0;

/** "spotlight-" + creation time in ms + "-" + a counter of the window starting at 1. */
export function makeSpotlightId(nowMs: number = Date.now()): string {
  spotlightCounter += 1;
  return `spotlight-${nowMs}-${spotlightCounter}`;
}

const ZOOM_RANDOM_CHARS = 7;
const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** "zoom_" + 7 random base-36 characters + "_" + creation time in ms. */
export function makeZoomId(nowMs: number = Date.now(), random: () => number = Math.random): string {
  let tag = '';
  for (let i = 0; i < ZOOM_RANDOM_CHARS; i++) tag += BASE36[Math.floor(random() * BASE36.length) % BASE36.length];
  return `zoom_${tag}_${nowMs}`;
}
