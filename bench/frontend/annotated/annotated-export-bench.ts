// Runs inside a page of the real app: the annotated export of a recording with 20 timed items,
// through the same frame source, renderer and encoder stream as the editor's export menu.
import { preloadScreenshotImages } from "../../../frontend/src/engine/export";
import {
  createTimedFrameRenderer,
  createTimedLayers,
} from "../../../frontend/src/recording/exportActions";
import {
  makeTiming,
  type ItemTiming,
} from "../../../frontend/src/recording/timing";
import { runAnnotatedEncode, runLayeredEncode } from "../../../frontend/src/recording/export";
import { decodeRecordingAudio } from "../../../frontend/src/recording/export/audio";
import { openVideoSource } from "../../../frontend/src/recording/export/frameSources";
import { mixedScene } from "../scene";

async function runAnnotatedExportBench(
  sourcePath: string,
  outputPath: string,
  width: number,
  height: number,
  mode: "layers" | "frames" = "layers",
) {
  const scene = mixedScene(20, width, height);
  const lists = {
    shapes: scene.shapes ?? [],
    penStrokes: scene.penStrokes ?? [],
    highlighterStrokes: scene.highlighterStrokes ?? [],
    lineStrokes: scene.lineStrokes ?? [],
    arrowStrokes: scene.arrowStrokes ?? [],
    textItems: scene.textItems ?? [],
    effectRegions: scene.effectRegions ?? [],
    screenshotImages: scene.screenshotImages ?? [],
  };
  const timings = new Map<string, ItemTiming>();
  Object.values(lists)
    .flat()
    .forEach((item, i) =>
      timings.set(item.id, makeTiming((i % 10) * 0.9, 2 + (i % 4))),
    );
  if (mode === "layers") {
    // What the editor's export menu runs: the back end decodes, the page sends annotation layers.
    const timed = createTimedLayers(
      lists,
      timings,
      { width, height },
      await preloadScreenshotImages([]),
    );
    // Where the page's time goes: painting layers, and pushes (which wait for the encoder).
    let paintMs = 0;
    let pushMs = 0;
    const layers: typeof timed = {
      ...timed,
      paint: (...a) => {
        const p0 = performance.now();
        timed.paint(...a);
        paintMs += performance.now() - p0;
      },
    };
    let frames = 0;
    let layersSent = 0;
    let pushes = 0;
    const t1 = performance.now();
    await runLayeredEncode({
      sourcePath,
      outputPath,
      fps: 30,
      layers,
      onProgress: (done) => (frames = done),
      encoder: {
        startOverSource: (args) =>
          invokeJson("start_annotated_encode", { ...args, width: 0, height: 0 }),
        pushLayer: async (layer, ts, count, stepMs) => {
          pushes++;
          if (layer !== "keep" && layer.length > 4) layersSent++;
          const p0 = performance.now();
          await window.__VANTOREL__!.invoke(
            "push_annotated_frame",
            layer === "keep" ? new Uint8Array(0) : layer,
            {
              "Content-Type": "application/octet-stream",
              "x-ts-ms": String(ts),
              "x-frames": String(count),
              "x-step-ms": String(stepMs),
              "x-layer": layer === "keep" ? "keep" : "tiles",
            },
          );
          pushMs += performance.now() - p0;
        },
        finish: () => invokeJson("finish_annotated_encode", {}),
        cancel: () => invokeJson("cancel_annotated_encode", {}),
      },
    });
    return {
      frames,
      items: timings.size,
      layers: layersSent,
      pushes,
      paintMs,
      pushMs,
      openMs: 0,
      exportMs: performance.now() - t1,
      audio: "from the file",
    };
  }
  const t0 = performance.now();
  const source = await openVideoSource(sourcePath);
  const audio = await decodeRecordingAudio(sourcePath);
  const openMs = performance.now() - t0;
  const renderer = createTimedFrameRenderer(
    lists,
    timings,
    { width, height },
    await preloadScreenshotImages([]),
  );
  let frames = 0;
  const t1 = performance.now();
  try {
    await runAnnotatedEncode({
      source,
      audio,
      outputPath,
      fps: 30,
      renderer,
      onProgress: (done) => (frames = done),
      encoder: {
        start: (args) => invokeJson("start_annotated_encode", args),
        pushFrame: (rgba, ts) =>
          window.__VANTOREL__!.invoke("push_annotated_frame", rgba, {
            "Content-Type": "application/octet-stream",
            "x-ts-ms": String(ts),
          }) as Promise<void>,
        pushAudio: (pcmBase64, timestampMs) =>
          invokeJson("push_annotated_audio", { pcmBase64, timestampMs }),
        finish: () => invokeJson("finish_annotated_encode", {}),
        cancel: () => invokeJson("cancel_annotated_encode", {}),
      },
    });
  } finally {
    source.dispose();
  }
  return {
    frames,
    items: timings.size,
    layers: frames,
    openMs,
    exportMs: performance.now() - t1,
    audio: audio ? `${audio.sampleRate} Hz × ${audio.channels}` : "none",
  };
}

function invokeJson<T>(name: string, args: object): Promise<T> {
  return window.__VANTOREL__!.invoke(name, JSON.stringify(args), {
    "Content-Type": "application/json",
  }) as Promise<T>;
}

(
  window as unknown as {
    runAnnotatedExportBench: typeof runAnnotatedExportBench;
  }
).runAnnotatedExportBench = runAnnotatedExportBench;
