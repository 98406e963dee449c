// One surface controller for the whiteboard canvas, reading the latest tool state and camera.
import { useMemo, useRef, useSyncExternalStore } from 'react';
import { canvasRenderer } from '../engine/renderer';
import type { ViewTransform } from '../engine/renderer';
import type { ItemStore } from '../engine/store';
import { SurfaceController } from '../engine/surface';
import type { ToolActions, WhiteboardToolValue } from '../engine/tools';
import { frontendLogger, isInShell } from '../shell';

export function useSurfaceController(
  store: ItemStore,
  tool: WhiteboardToolValue,
  camera: ViewTransform,
  size: { width: number; height: number },
): SurfaceController {
  const latest = useRef({ tool, camera, size });
  latest.current = { tool, camera, size };
  const controller = useMemo(() => {
    // Tool actions are looked up at call time so a re-created tool value is always the one used.
    const actions = new Proxy({} as ToolActions, {
      get:
        (_t, name: string) =>
        (...args: unknown[]) =>
          (latest.current.tool as unknown as Record<string, (...a: unknown[]) => void>)[name](...args),
    });
    return new SurfaceController({
      store,
      tools: { get: () => latest.current.tool, actions },
      surface: 'whiteboard',
      camera: () => latest.current.camera,
      size: () => latest.current.size,
      engine: canvasRenderer,
      log: (line) => frontendLogger.info(line),
      inShell: isInShell,
      raise: (name) => window.dispatchEvent(new Event(name)),
    });
  }, [store]);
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
