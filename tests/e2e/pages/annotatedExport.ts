// Loaded into a page of the real app by video_annotation.e2e.mjs: the editor's own annotated
// export (timed layers over the recording) with one rectangle, through the real commands.
import {
  createShapeFromDefaults,
  defaultShapeStyle,
} from "../../../frontend/src/engine/model";
import { createTimedLayers } from "../../../frontend/src/recording/exportActions";
import { runLayeredEncode } from "../../../frontend/src/recording/export";

type Box = { x: number; y: number; width: number; height: number };

async function exportWithRectangle(
  sourcePath: string,
  outputPath: string,
  box: Box,
  timing: { start: number; duration: number },
  size: { width: number; height: number },
) {
  const rect = {
    ...createShapeFromDefaults(
      defaultShapeStyle,
      box.x,
      box.y,
      box.width,
      box.height,
    ),
    id: "drawable_1_1700000000000",
    zIndex: 1,
  };
  const lists = {
    shapes: [rect],
    penStrokes: [],
    highlighterStrokes: [],
    lineStrokes: [],
    arrowStrokes: [],
    textItems: [],
    effectRegions: [],
    screenshotImages: [],
  };
  const json = { "Content-Type": "application/json" };
  const bridge = window.__VANTOREL__!;
  const call = (name: string, args: object) =>
    bridge.invoke(name, JSON.stringify(args), json);
  await runLayeredEncode({
    sourcePath,
    outputPath,
    fps: 30,
    layers: createTimedLayers(
      lists,
      new Map([[rect.id, timing]]),
      size,
      new Map(),
    ),
    encoder: {
      startOverSource: (args) =>
        call("start_annotated_encode", {
          ...args,
          width: 0,
          height: 0,
        }) as Promise<{
          width: number;
          height: number;
          durationSec: number;
        }>,
      pushLayer: async (layer, ts, frames, stepMs) => {
        await bridge.invoke(
          "push_annotated_frame",
          layer === "keep" ? new Uint8Array(0) : layer,
          {
            "Content-Type": "application/octet-stream",
            "x-ts-ms": String(ts),
            "x-frames": String(frames),
            "x-step-ms": String(stepMs),
            "x-layer": layer === "keep" ? "keep" : "tiles",
          },
        );
      },
      finish: async () => void (await call("finish_annotated_encode", {})),
      cancel: async () => void (await call("cancel_annotated_encode", {})),
    },
  });
}

(
  window as unknown as { exportWithRectangle: typeof exportWithRectangle }
).exportWithRectangle = exportWithRectangle;
