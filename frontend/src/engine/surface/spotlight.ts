// Drawing and moving a spotlight of the editor store. Every pointer move updates the spotlight
// without history; the release records the whole gesture as one step, so a single gesture can
// never push the rest of the history out.
import type { Point } from '../geometry/vec';
import type { Spotlight } from '../model';
import type { ItemStore } from '../store/createItemStore';
import type { EditorToolActions, ToolActions } from '../tools/ToolContext';
import type { EditorToolState } from '../tools/toolState';
import { boxBetween } from './gestureMath';

/** A spotlight drawn narrower or lower than this is dropped on release. */
export const MIN_SPOTLIGHT_SIDE = 12;

export interface SpotlightGesture {
  kind: 'spotlight';
  id: string;
  mode: 'draw' | 'move';
  press: Point;
  start: Point;
  moved: boolean;
}

/** The whiteboard's tools have no spotlight popup: those actions are the editor's. */
type SpotlightTools = Pick<ToolActions, 'setSelectedTool'> &
  Partial<Pick<EditorToolActions, 'setActiveSpotlightId' | 'setIsSpotlightPopupOpen'>>;

const contains = (s: Spotlight, p: Point) => p.x >= s.x && p.x <= s.x + s.width && p.y >= s.y && p.y <= s.y + s.height;

export function spotlightAt(store: ItemStore, p: Point): Spotlight | null {
  const list = store.getState().spotlights;
  for (let i = list.length - 1; i >= 0; i--) if (contains(list[i], p)) return list[i];
  return null;
}

/** A press that grabs an existing spotlight (`hit`) or starts a new one at p. */
export function pressSpotlight(
  store: ItemStore,
  tools: SpotlightTools,
  settings: Partial<EditorToolState>,
  hit: Spotlight | null,
  p: Point,
): SpotlightGesture {
  if (hit) {
    tools.setSelectedTool('spotlight');
    tools.setActiveSpotlightId?.(hit.id);
    tools.setIsSpotlightPopupOpen?.(true);
    store.selectMultiple([]);
    return { kind: 'spotlight', id: hit.id, mode: 'move', press: p, start: { x: hit.x, y: hit.y }, moved: false };
  }
  tools.setIsSpotlightPopupOpen?.(false);
  const id = store.generateId();
  const s = settings.spotlightSettings ?? { shape: 'rectangle', dimOpacity: 60 };
  store.setSpotlights(
    (list) => [...list, { id, x: p.x, y: p.y, width: 0, height: 0, shape: s.shape, dimOpacity: s.dimOpacity }],
    'skip',
  );
  return { kind: 'spotlight', id, mode: 'draw', press: p, start: p, moved: false };
}

export function moveSpotlight(store: ItemStore, g: SpotlightGesture, q: Point): void {
  g.moved = true;
  const changes =
    g.mode === 'draw' ? boxBetween(g.press, q) : { x: g.start.x + q.x - g.press.x, y: g.start.y + q.y - g.press.y };
  store.updateSpotlight(g.id, changes, 'skip');
}

export function releaseSpotlight(store: ItemStore, tools: SpotlightTools, g: SpotlightGesture): void {
  const spot = store.getState().spotlights.find((s) => s.id === g.id);
  if (!spot) return;
  if (g.mode === 'draw') {
    if (spot.width < MIN_SPOTLIGHT_SIDE || spot.height < MIN_SPOTLIGHT_SIDE) {
      store.setSpotlights((list) => list.filter((s) => s.id !== g.id), 'skip');
      return;
    }
    tools.setActiveSpotlightId?.(g.id);
    tools.setIsSpotlightPopupOpen?.(true);
    store.saveSnapshot();
    return;
  }
  if (g.moved) store.saveSnapshot();
}
