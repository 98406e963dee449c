// What each gesture does as the pointer moves and when it is released, keyed by the gesture's
// kind. A tool's press (toolRows.ts) starts one of these; a new gesture adds one entry here.
import { SNAP_RADIUS_PX } from '../connectors/gestures';
import { findNearestPort } from '../connectors/portHit';
import type { Point } from '../geometry/vec';
import type { Drawable } from '../model';
import { extendStroke } from '../strokes';
import { createStrokePoint } from '../strokes/smoothing';
import { finishConnector } from './connectorActions';
import { onStrokeAxis, snapAngle45, squareCorner } from './gestureMath';
import type { GestureHost } from './host';
import { dragPreview, groupPreview } from './itemDrag';
import { createDrawn, finishMarquee, writeBackDrag, type GroupOverlays } from './release';
import { moveSpotlight, releaseSpotlight } from './spotlight';
import { stillStored } from './storeAccess';
import { pushStrokePreview } from './toolRows';
import type { Gesture, Modifiers } from './types';

type Active = Exclude<Gesture, { kind: 'idle' }>;
type GestureMap = { [K in Active['kind']]: Extract<Active, { kind: K }> };

export interface GestureHandlers<G> {
  /** The release keeps the last move rather than moving to the release point first. */
  settled?: boolean;
  move(h: GestureHost, g: G, q: Point, mods: Modifiers): void;
  release(h: GestureHost, g: G): void;
}

type GestureTable = { [K in keyof GestureMap]: GestureHandlers<GestureMap[K]> };

const marqueeMove = (h: GestureHost, g: GestureMap['marquee' | 'zoom-marquee']) =>
  h.options.engine?.setMarquee({
    isSelecting: true,
    startX: g.start.x,
    startY: g.start.y,
    currentX: g.current.x,
    currentY: g.current.y,
  });

const drawnRelease = (h: GestureHost, g: GestureMap['effect' | 'stroke' | 'segment' | 'box']) =>
  createDrawn(h.store, g);

function finishDrag(h: GestureHost, override: Drawable[] | null, ids: string[], overlays?: GroupOverlays): void {
  h.options.engine?.setDragOverride(null);
  writeBackDrag(h.store, override, ids, overlays);
}

const GESTURES: GestureTable = {
  erase: {
    settled: true,
    move: (h, _g, q) => h.eraser.move(q.x, q.y, h.eraseContext()),
    release: (h) => h.eraser.release(),
  },
  spotlight: {
    settled: true,
    move: (h, g, q) => moveSpotlight(h.store, g, q),
    release: (h, g) => releaseSpotlight(h.store, h.options.tools.actions, g),
  },
  'zoom-move': {
    settled: true,
    move: (h, g, q) => h.magnifier.move(g, q),
    release: (h, g) => h.magnifier.release(g),
  },
  'zoom-marquee': {
    settled: true,
    move: (h, g, q) => {
      g.current = q;
      marqueeMove(h, g);
    },
    release: (h, g) => {
      h.options.engine?.setMarquee(null);
      h.magnifier.release(g);
    },
  },
  marquee: {
    settled: true,
    move: (h, g, q) => {
      g.current = h.clamp(q);
      marqueeMove(h, g);
    },
    release: (h, g) => {
      h.options.engine?.setMarquee(null);
      finishMarquee(h.store, h.options.surface, g.start, g.current, h.store.getState());
      // A text item caught alone is selected as a click selects it, with its panel.
      if (h.store.getState().selectedTextItemId) h.options.tools.actions.setTextPanelOpen(true);
    },
  },
  effect: {
    move: (h, g, q, mods) => {
      let c = h.clamp(q);
      if (mods.shift) ({ point: c, axis: g.axis } = onStrokeAxis(g.points[0], c, g.axis));
      else g.axis = null;
      g.points.push(createStrokePoint(c.x, c.y, undefined, h.now()));
    },
    release: drawnRelease,
  },
  stroke: {
    move: (h, g, q, mods) => {
      g.capture = extendStroke(g.capture, q.x, q.y, !!mods.shift, h.bounded ? h.options.size() : null, h.now());
      pushStrokePreview(h);
    },
    release: (h, g) => {
      h.options.engine?.setPenPreviewPoints(null);
      h.options.engine?.setHighlighterPreviewPoints(null);
      drawnRelease(h, g);
    },
  },
  segment: {
    move: (h, g, q, mods) => {
      g.end = h.clamp(mods.shift ? snapAngle45(g.start, q) : q);
    },
    release: drawnRelease,
  },
  box: {
    move: (h, g, q, mods) => {
      g.corner = h.clamp(mods.shift ? squareCorner(g.start, q) : q);
    },
    release: drawnRelease,
  },
  connector: {
    move: (h, g, q) => {
      g.snap = findNearestPort(
        q.x,
        q.y,
        h.store.getState().shapes,
        g.press.shape.id,
        SNAP_RADIUS_PX / h.scale,
        h.options.surface,
      );
      g.end = g.snap ? { x: g.snap.port.x, y: g.snap.port.y } : q;
    },
    release: (h, g) => finishConnector(h, g.press, g.end, g.snap),
  },
  drag: {
    settled: true,
    move: (h, g, q, mods) => {
      // An item taken away meanwhile (an undo) ends the preview; the release then writes nothing.
      if (!stillStored(h.store.getState(), g.item)) {
        g.override = null;
        h.options.engine?.setDragOverride(null);
        return;
      }
      g.override = dragPreview({
        item: g.item,
        action: g.action,
        press: g.press,
        pointer: q,
        shift: !!mods.shift,
        s: h.scale,
        surface: h.options.surface,
        shapes: g.shapes,
        arrows: g.arrows,
        effectRegions: g.regions,
        bounds: h.options.camera() ? null : h.options.size(),
      });
      h.options.engine?.setDragOverride(new Map(g.override.map((i) => [i.id, i])));
    },
    release: (h, g) => finishDrag(h, g.override, [g.item.id]),
  },
  group: {
    settled: true,
    move: (h, g, q) => {
      g.last = q;
      g.members = g.members.filter((m) => stillStored(h.store.getState(), m));
      g.override = groupPreview(g.members, g.linked, { x: q.x - g.press.x, y: q.y - g.press.y });
      h.options.engine?.setDragOverride(new Map(g.override.map((i) => [i.id, i])));
    },
    release: (h, g) => {
      const d = { x: g.last.x - g.press.x, y: g.last.y - g.press.y };
      finishDrag(
        h,
        g.override,
        g.members.map((m) => m.id),
        { spotlights: g.spotlights, zooms: g.zooms, d },
      );
    },
  },
};

/** Moves the gesture under way to q. */
export function moveGesture<K extends keyof GestureMap>(
  h: GestureHost,
  kind: K,
  g: GestureMap[K],
  q: Point,
  mods: Modifiers,
): void {
  GESTURES[kind].move(h, g, q, mods);
}

/** Whether the gesture's release keeps its last move rather than moving to the release point first. */
export function settlesOnRelease(kind: keyof GestureMap): boolean {
  return !!GESTURES[kind].settled;
}

/** Ends the gesture: writes what it made or moved to the store. */
export function releaseGesture<K extends keyof GestureMap>(h: GestureHost, kind: K, g: GestureMap[K]): void {
  GESTURES[kind].release(h, g);
}

/** Ends a drag without writing it back (a press that only opens a callout's label editor). */
export function dropDrag(h: GestureHost): void {
  finishDrag(h, null, []);
}
