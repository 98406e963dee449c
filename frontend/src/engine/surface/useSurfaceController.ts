// One surface controller per mounted canvas, always reading the host's latest tool state, camera,
// size and capture function: the controller outlives renders, its host's values do not.
import { useMemo, useRef, useSyncExternalStore } from 'react';
import { dispatchWindowEvent } from '../../core/events';
import type { Surface } from '../hit/surface';
import { canvasRenderer } from '../renderer';
import type { ViewTransform } from '../renderer';
import type { ItemStore } from '../store';
import type { ToolActions, ToolState } from '../tools';
import { SurfaceController } from './controller';
import type { CaptureZoomRegion, SceneCanvas } from './magnifier';

export interface SurfaceHost {
  surface: Surface;
  camera: ViewTransform | null;
  size: { width: number; height: number };
  /** Screen pixels per canvas unit without a camera. */
  displayScale?: number;
  clipToImageBounds?: boolean;
  captureZoomRegion?: CaptureZoomRegion;
  sceneCanvas?(): SceneCanvas | null;
  log?(line: string): void;
  inShell?(): boolean;
}

export function useSurfaceController(
  store: ItemStore,
  tool: ToolState & ToolActions,
  host: SurfaceHost,
): SurfaceController {
  const latest = useRef({ tool, host });
  latest.current = { tool, host };
  // Whether insets can come from screen captures is fixed when the surface is made.
  const captures = !!host.captureZoomRegion;
  const controller = useMemo(() => {
    // Tool actions are looked up at call time so a re-created tool value is always the one used.
    const actions = new Proxy({} as ToolActions, {
      get:
        (_t, name: string) =>
        (...args: unknown[]) =>
          Reflect.apply(Reflect.get(latest.current.tool, name), latest.current.tool, args),
    });
    const now = () => latest.current.host;
    return new SurfaceController({
      store,
      tools: { get: () => latest.current.tool, actions },
      surface: now().surface,
      camera: () => now().camera,
      size: () => now().size,
      displayScale: () => now().displayScale ?? 1,
      get clipToImageBounds() {
        return !!now().clipToImageBounds;
      },
      engine: canvasRenderer,
      log: (line) => now().log?.(line),
      inShell: () => now().inShell?.() ?? false,
      raise: (name) => dispatchWindowEvent(name),
      captureZoomRegion: captures ? (rect) => now().captureZoomRegion?.(rect) ?? Promise.resolve(null) : undefined,
      sceneCanvas: () => now().sceneCanvas?.() ?? null,
    });
  }, [store, captures]);
  const version = useRef(0);
  const subscribe = useMemo(
    () => (listener: () => void) =>
      controller.subscribe(() => {
        version.current += 1;
        listener();
      }),
    [controller],
  );
  useSyncExternalStore(subscribe, () => version.current);
  return controller;
}
