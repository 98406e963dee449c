// The controller as its tool rows, gesture handlers and connector actions see it. They take this
// view rather than the controller class so that none of them imports the controller back.
import type { EraseContext, EraseGesture } from '../eraser/gesture';
import type { Point } from '../geometry/vec';
import type { ItemStore } from '../store/createItemStore';
import type { Magnifier } from './magnifier';
import type { TextEditor } from './textEditor';
import type { Gesture, QuickShapePopupOpen, SurfaceOptions } from './types';

export interface GestureHost {
  readonly options: SurfaceOptions;
  readonly store: ItemStore;
  readonly tool: string;
  /** Screen pixels per canvas unit. */
  readonly scale: number;
  /** Whether points are kept inside the canvas (no camera, or the editor's image bounds). */
  readonly bounded: boolean;
  readonly text: TextEditor;
  readonly magnifier: Magnifier;
  readonly eraser: EraseGesture;
  gesture: Gesture;
  cursor: string;
  quickShape: QuickShapePopupOpen | null;
  /** The callout whose label editor is open (or opens after the press that placed it). */
  calloutLabel: string | null;
  /** The callout whose label editor opens if the press under way ends without a drag. */
  labelEditOnRelease: string | null;
  now(): number;
  clamp(p: Point): Point;
  toClient(p: Point): Point;
  eraseContext(): EraseContext;
  /** Tells the listeners that what the surface shows has changed. */
  notify(): void;
}
