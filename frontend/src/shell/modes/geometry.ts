// Window geometry of the three modes, in logical pixels. The launcher window is the pill plus a
// margin for its shadow: 28 px each side, 40 px above and 8 px below.

export const LAUNCHER_BUTTON_SIZE = 42;
export const LAUNCHER_BUTTON_GAP = 8;
export const LAUNCHER_PILL_PADDING = 16;
/** Ten actions and the close button. */
export const LAUNCHER_BUTTON_COUNT = 11;

export const LAUNCHER_PILL_WIDTH =
  2 * LAUNCHER_PILL_PADDING +
  LAUNCHER_BUTTON_COUNT * LAUNCHER_BUTTON_SIZE +
  (LAUNCHER_BUTTON_COUNT - 1) * LAUNCHER_BUTTON_GAP;
export const LAUNCHER_PILL_HEIGHT = 2 * LAUNCHER_PILL_PADDING + LAUNCHER_BUTTON_SIZE;
export const LAUNCHER_PILL_BOTTOM = 8;

export const LAUNCHER_SIZE = Object.freeze({
  width: LAUNCHER_PILL_WIDTH + 2 * 28,
  height: LAUNCHER_PILL_HEIGHT + 40 + LAUNCHER_PILL_BOTTOM,
});
export const EDITOR_MIN_SIZE = Object.freeze({ width: 640, height: 480 });
/** Room for the project password prompt while the launcher opens a protected file. */
export const PASSWORD_PROMPT_SIZE = Object.freeze({ width: 600, height: 560 });
