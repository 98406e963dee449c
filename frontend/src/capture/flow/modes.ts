// The main window's mode switches as the capture flow uses them; the shell provides them.
export interface FlowModes {
  switchToCompactMode(): Promise<void>;
  switchToEditorMode(): Promise<void>;
  switchToWhiteboardMode(): Promise<void>;
  switchBackToEditor(): Promise<void>;
  /** The recorders' way back to the launcher: its window without the veil, then shown. */
  returnToLauncher(): Promise<void>;
  /** Both stores onto their editor slot; a capture calls it before it clears them. */
  enterEditorSlots(): void;
  /** Resolves once the switches asked for so far have run. */
  idle(): Promise<void>;
}
