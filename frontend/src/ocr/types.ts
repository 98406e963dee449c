// Records of text recognition as the front end holds them: every coordinate is in pixels of the
// whole image, whichever tile found the region.

export interface OcrRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface OcrPoint {
  x: number;
  y: number;
}

export interface OcrRegion {
  id: string;
  /** As recognised, untrimmed. */
  text: string;
  confidence: number;
  rect: OcrRect;
  points: OcrPoint[];
}

/** The back end's answer to `run_ocr_on_image`; region ids are its own until mapped. */
export type { OcrResponse } from '../core/commands';

export interface OcrTile {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface EncodedOcrTile {
  dataUrl: string;
  /** Pixels of the encoded tile times these give pixels of the image. */
  nativeScaleX: number;
  nativeScaleY: number;
}

export type OcrPriority = 'interactive' | 'background';
export type OcrCoverage = 'viewport' | 'full';
