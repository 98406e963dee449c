// A headless surface for tests: a real store and tool state, pointer and key sequences in
// screen pixels relative to the canvas, and the store read back.
import { NudgeBurst } from '../keys/nudgeBurst';
import { ArrowKeyState, type Clock } from '../keys/keyboardShortcuts';
import { nudgeKeyDown, nudgeKeyUp } from '../keys/nudge';
import { ManualFrames } from '../renderer/manualFrames';
import type { ViewTransform } from '../renderer/types';
import type { ItemStore } from '../store/createItemStore';
import type { StoreKind } from '../store/state';
import { testStore } from '../store/testing';
import { toolActions } from '../tools/ToolContext';
import { initialEditorToolState, initialToolState, type EditorToolState, type ToolState } from '../tools/toolState';
import { SurfaceClipboard } from './clipboard';
import { SurfaceController } from './controller';
import { nudgeSelection } from './nudgeSelection';
import type { CaptureZoomRegion, SceneCanvas } from './magnifier';
import { handleSurfaceKey } from './surfaceKeys';
import type { ToolRows } from './toolRows';
import type { Modifiers, SurfaceEngine } from './types';

export interface DriverOptions {
  kind?: StoreKind;
  tool?: string;
  /** Defaults to the whiteboard's camera at zoom 1 with the world origin at the canvas corner. */
  camera?: ViewTransform | null;
  width?: number;
  height?: number;
  inShell?: boolean;
  captureZoomRegion?: CaptureZoomRegion;
  sceneCanvas?: SceneCanvas;
  /** The canvas element's top-left corner in the window. */
  clientOrigin?: { x: number; y: number };
  /** Screen pixels per canvas unit without a camera. */
  displayScale?: number;
  clipToImageBounds?: boolean;
  toolRows?: ToolRows;
  /** What the surface tells the render engine (drag previews, hover); none by default. */
  engine?: SurfaceEngine;
}

/** A clock the test moves by hand; timers fire as time passes them. */
export class ManualClock implements Clock {
  time = 1000;
  private timers: { at: number; task: () => void; id: number }[] = [];
  private nextId = 1;
  now = () => this.time;
  setTimeout = (task: () => void, ms: number) => {
    const id = this.nextId++;
    this.timers.push({ at: this.time + ms, task, id });
    return id;
  };
  clearTimeout = (handle: unknown) => {
    this.timers = this.timers.filter((t) => t.id !== handle);
  };
  advance(ms: number): void {
    const end = this.time + ms;
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.timers = this.timers.filter((t) => t !== due);
      this.time = due.at;
      due.task();
    }
    this.time = end;
  }
}

export interface KeyOptions extends Modifiers {
  code?: string;
  repeat?: boolean;
  target?: EventTarget | null;
}

export class SurfaceDriver {
  readonly store: ItemStore;
  readonly clock = new ManualClock();
  readonly controller: SurfaceController;
  readonly clipboard = new SurfaceClipboard();
  readonly burst: NudgeBurst;
  readonly arrows: ArrowKeyState;
  readonly raised: string[] = [];
  readonly logged: string[] = [];
  /** Display frames, turned by the test (`frames.run()`). */
  readonly frames = new ManualFrames();
  /** The editor's tool state carries the spotlight settings too. */
  tools: ToolState & Partial<EditorToolState>;
  camera: ViewTransform | null;
  private mods: Modifiers = {};
  private readonly whiteboard: boolean;

  constructor(options: DriverOptions = {}) {
    const kind = options.kind ?? 'whiteboard';
    this.whiteboard = kind === 'whiteboard';
    this.store = testStore(kind);
    const initial = this.whiteboard ? initialToolState() : initialEditorToolState();
    this.tools = { ...initial, selectedTool: options.tool ?? 'select' };
    this.camera = options.camera === undefined ? { effectiveScale: 1, offsetX: 0, offsetY: 0 } : options.camera;
    const size = { width: options.width ?? 800, height: options.height ?? 600 };
    const update = (change: (s: ToolState & Partial<EditorToolState>) => ToolState & Partial<EditorToolState>) => {
      this.tools = change(this.tools);
    };
    const actions = {
      ...toolActions<ToolState & Partial<EditorToolState>>(update),
      ...(this.whiteboard
        ? {}
        : {
            setActiveSpotlightId: (activeSpotlightId: string | null) => update((s) => ({ ...s, activeSpotlightId })),
            setIsSpotlightPopupOpen: (isSpotlightPopupOpen: boolean) => update((s) => ({ ...s, isSpotlightPopupOpen })),
          }),
    };
    this.arrows = new ArrowKeyState(this.clock);
    this.burst = new NudgeBurst(() => this.store.saveSnapshot(), this.clock);
    this.controller = new SurfaceController({
      store: this.store,
      tools: { get: () => this.tools, actions },
      surface: this.whiteboard ? 'whiteboard' : 'editor',
      camera: () => this.camera,
      size: () => size,
      now: () => this.clock.time,
      log: (line) => this.logged.push(line),
      inShell: () => options.inShell ?? true,
      raise: (name) => this.raised.push(name),
      captureZoomRegion: options.captureZoomRegion,
      sceneCanvas: () => options.sceneCanvas ?? null,
      requestFrame: this.frames.request,
      clientOrigin: options.clientOrigin && (() => options.clientOrigin!),
      displayScale: options.displayScale === undefined ? undefined : () => options.displayScale!,
      clipToImageBounds: options.clipToImageBounds,
      toolRows: options.toolRows,
      engine: options.engine,
    });
  }

  state() {
    return this.store.getState();
  }
  setTool(tool: string): this {
    this.controller.options.tools.actions.setSelectedTool(tool);
    return this;
  }
  private at(x: number, y: number) {
    return this.controller.toCanvas(x, y);
  }
  pointerDown(x: number, y: number, mods: Modifiers = this.mods, detail = 1): this {
    this.controller.pointerDown(this.at(x, y), mods, detail);
    return this;
  }
  pointerMove(x: number, y: number, mods: Modifiers = this.mods): this {
    this.clock.advance(8);
    this.controller.pointerMove(this.at(x, y), mods);
    return this;
  }
  pointerUp(x?: number, y?: number, mods: Modifiers = this.mods): this {
    const g = this.controller.gesture;
    const last = x === undefined || y === undefined ? this.lastPoint(g) : this.at(x, y);
    this.controller.pointerUp(last, mods);
    return this;
  }
  /** Press, move in a straight line, release. */
  drag(from: [number, number], to: [number, number], mods: Modifiers = {}): this {
    return this.pointerDown(from[0], from[1], mods).pointerMove(to[0], to[1], mods).pointerUp(to[0], to[1], mods);
  }
  click(x: number, y: number, mods: Modifiers = {}): this {
    return this.pointerDown(x, y, mods).pointerUp(x, y, mods);
  }
  doubleClick(x: number, y: number): this {
    this.pointerDown(x, y, {}, 1).pointerUp(x, y).pointerDown(x, y, {}, 2).pointerUp(x, y);
    this.controller.doubleClick(this.at(x, y), { x, y });
    return this;
  }
  hold(mods: Modifiers): this {
    this.mods = mods;
    return this;
  }
  wait(ms: number): this {
    this.clock.advance(ms);
    return this;
  }
  /** A key-down (with its key-up unless `repeat` or `held`), through the surface keys and the nudge hook. */
  key(key: string, options: KeyOptions & { held?: boolean } = {}): this {
    this.lastPrevented = false;
    const event = this.keyEvent(key, options);
    const nudge = (n: { dx: number; dy: number; shiftKey: boolean }) => nudgeSelection(this.store, this.burst, n);
    this.burst.keyDown(event);
    if (!nudgeKeyDown(event, nudge, this.arrows) && !event.stopped)
      handleSurfaceKey(
        { controller: this.controller, clipboard: this.clipboard, burst: this.burst, whiteboard: this.whiteboard },
        event,
      );
    if (!options.repeat && !options.held) this.keyUp(key, options);
    return this;
  }
  keyUp(key: string, options: KeyOptions = {}): this {
    const event = this.keyEvent(key, options);
    nudgeKeyUp(event, this.arrows);
    this.burst.keyUp(event);
    return this;
  }
  /** Whether the last key's default was prevented. */
  lastPrevented = false;

  private keyEvent(key: string, o: KeyOptions) {
    const event = {
      key,
      code: o.code,
      shiftKey: !!o.shift,
      ctrlKey: !!o.ctrl,
      metaKey: !!o.meta,
      altKey: !!o.alt,
      target: o.target ?? null,
      stopped: false,
      preventDefault: () => {
        this.lastPrevented = true;
      },
      stopPropagation: () => {
        event.stopped = true;
      },
    };
    return event;
  }

  private lastPoint(g: SurfaceController['gesture']) {
    switch (g.kind) {
      case 'marquee':
        return g.current;
      case 'segment':
        return g.end;
      case 'box':
        return g.corner;
      case 'connector':
        return g.end;
      case 'stroke': {
        const p = g.capture.points[g.capture.points.length - 1];
        return { x: p.x, y: p.y };
      }
      default:
        return { x: 0, y: 0 };
    }
  }
}

export const surfaceDriver = (options: DriverOptions = {}) => new SurfaceDriver(options);
