// What the editor needs of the app around it (the capture flow's screenshot and a few of its
// actions), handed in by the shell that hosts the editor view.
import { createContext, useContext, type MouseEvent, type PointerEvent, type ReactNode, type RefObject } from 'react';

interface EditorScreenshot {
  dataUrl: string;
  width: number;
  height: number;
  captureId: string;
  isScrollCapture?: boolean;
}

export interface EditorHost {
  screenshot: EditorScreenshot | null;
  /** The screenshot as it is now, read without waiting for a render. */
  currentScreenshot(): EditorScreenshot | null;
  isCapturing: boolean;
  captureError: string | null;
  watermarkApplied: boolean;
  isScreenAnnotationOpen: boolean;
  /** A recording is open for annotation: the tools stand at the left above its timeline. */
  videoAnnotating?: boolean;
  updateScreenshot(dataUrl: string, width: number, height: number): void;
  startScreenAnnotation(options?: { preserveCurrentWindow?: boolean }): Promise<void>;
  switchToWhiteboardMode(): Promise<void>;
  /** Text read off the image, when the app recognises text: its boxes, progress and pointer. */
  useImageText?: (o: ImageTextOptions) => ImageText;
  /**
   * A decoded picture newer than the screenshot's PNG (a recording's frame, shown the moment it
   * is known); the editor shows it over its image while their sizes agree.
   */
  liveFrame?: LiveFrameSource;
}

export interface LiveFrame {
  image: CanvasImageSource;
  width: number;
  height: number;
}

export interface LiveFrameSource {
  get(): LiveFrame | null;
  subscribe(listener: () => void): () => void;
}

export interface ImageTextOptions {
  screenshot: EditorScreenshot | null;
  /** Display pixels per image pixel. */
  displayScale: number;
  /** The scrolled part of the image, in display pixels. */
  scroll: { left: number; top: number; width: number; height: number } | null;
  container: RefObject<HTMLElement | null>;
  pointerEnabled: boolean;
  /** The image attachments, whose text is read too. */
  attachments: readonly ImageTextAttachment[];
  /** Whether a press at the window point lands on an annotation drawn over the image. */
  pressesItem(clientX: number, clientY: number): boolean;
}

/** An attached picture as text recognition reads it, in image pixels of the screenshot. */
interface ImageTextAttachment {
  id: string;
  dataUrl: string;
  x: number;
  y: number;
  width: number;
  height: number;
  sourceWidth?: number;
  sourceHeight?: number;
  rotation?: number;
}

export interface ImageText {
  boxes: ReactNode;
  progress: ReactNode;
  pointer: {
    onPointerMove(e: PointerEvent): void;
    onPointerLeave(): void;
    onPointerDownCapture(e: PointerEvent): void;
    onContextMenuCapture(e: MouseEvent): void;
  };
}

const EditorHostContext = createContext<EditorHost | null>(null);

export function EditorHostProvider({ host, children }: { host: EditorHost; children?: ReactNode }) {
  return <EditorHostContext.Provider value={host}>{children}</EditorHostContext.Provider>;
}

export function useEditorHost(): EditorHost {
  const host = useContext(EditorHostContext);
  if (!host) throw new Error('useEditorHost must be used within an EditorHostProvider');
  return host;
}
