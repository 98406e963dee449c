// What the text recognition offers the views under its provider, and the hooks that read it.
import { createContext, useContext } from 'react';
import type { OcrEntry, OcrReadingProgress } from './entries';
import type { OcrCoverage, OcrPriority, OcrRect, OcrRegion } from './types';

export interface OcrSelection {
  sourceKey: string;
  regionId: string;
}

export interface OcrPoint {
  x: number;
  y: number;
}

export interface EnsureOcrRequest {
  sourceKey: string;
  dataUrl: string;
  fingerprint: string;
  imageWidth?: number;
  imageHeight?: number;
  viewportRect?: OcrRect | null;
  priority?: OcrPriority;
  coverage?: OcrCoverage;
  maxTilesOverride?: number;
  force?: boolean;
}

export interface OcrContextValue {
  entries: Readonly<Record<string, OcrEntry>>;
  selected: OcrSelection | null;
  selectedRegion: OcrRegion | null;
  hovered: OcrSelection | null;
  textMenu: OcrPoint | null;
  actionAnchor: OcrPoint | null;
  readingProgress: OcrReadingProgress | null;
  toast: string | null;
  ensureOcr(request: EnsureOcrRequest): Promise<void>;
  storeOcrResult(
    sourceKey: string,
    fingerprint: string,
    result: { imageWidth: number; imageHeight: number; regions: OcrRegion[] },
  ): void;
  selectRegion(selection: OcrSelection | null, anchor?: OcrPoint): void;
  setHoveredRegion(selection: OcrSelection): void;
  clearHovered(): void;
  openTextMenu(point: OcrPoint): void;
  closeTextMenu(): void;
  copySelectedText(): Promise<void>;
  /** Reads every tile of the selected image that is not read yet, then copies all its lines. */
  copyAllText(): Promise<void>;
  clearSelection(): void;
}

export const OcrContext = createContext<OcrContextValue | null>(null);
/** `ensureOcr` alone, which never changes: asking for text does not redraw the asker. */
export const OcrRequestContext = createContext<OcrContextValue['ensureOcr'] | null>(null);

export function useOcr(): OcrContextValue {
  const value = useContext(OcrContext);
  if (!value) throw new Error('useOcr must be used within an OcrProvider');
  return value;
}

/** The same, or null outside a provider: for views that also run without recognition. */
export const useOptionalOcr = (): OcrContextValue | null => useContext(OcrContext);

/**
 * `ensureOcr`, or null outside a provider. Unlike `useOptionalOcr` it does not render its caller
 * again at every change of recognition's state: large views ask through this and leave the
 * boxes and the progress card to components of their own.
 */
export const useOcrRequest = (): OcrContextValue['ensureOcr'] | null => useContext(OcrRequestContext);
