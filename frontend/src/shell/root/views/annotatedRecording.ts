// The recording open in the annotator, read from the capture state the recorder hand-off keeps.
import type { AnnotatedRecording } from '../../../editor/header/ScreenshotHeader';
import type { ItemTiming } from '../../../recording/timing';
import type { ScreenshotContextValue } from '../../modes';

/** The hand-off's fields; each is optional so that the editor also runs without a hand-off. */
type HandOffFields = Partial<{
  isVideoAnnotating: boolean;
  videoAnnotationFilePath: string | null;
  videoAnnotationDurationMs: number | null;
  videoAnnotationTimings: ReadonlyMap<string, ItemTiming>;
  videoAnnotationFps: number;
  closeVideoAnnotation(): unknown;
  setVideoAnnotationExportMeta(timings: ReadonlyMap<string, ItemTiming>, fps: number): unknown;
}>;

interface OpenRecording extends AnnotatedRecording {
  setExportMeta(timings: ReadonlyMap<string, ItemTiming>, fps: number): void;
}

export function annotatedRecording(flow: ScreenshotContextValue): OpenRecording | null {
  const f = flow as ScreenshotContextValue & HandOffFields;
  if (!f.isVideoAnnotating || !f.videoAnnotationFilePath) return null;
  return {
    filePath: f.videoAnnotationFilePath,
    durationMs: f.videoAnnotationDurationMs ?? null,
    timings: f.videoAnnotationTimings ?? new Map(),
    fps: f.videoAnnotationFps ?? null,
    close: () => void f.closeVideoAnnotation?.(),
    setExportMeta: (timings, fps) => void f.setVideoAnnotationExportMeta?.(timings, fps),
  };
}
