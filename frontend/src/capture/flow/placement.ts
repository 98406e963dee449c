// Where the recorder tool bar goes: centred, 100 px above the bottom of the screen, kept 4 px
// inside every edge.
export function placeRecorderToolbar(
  screen: { width: number; height: number },
  toolbar: { width: number; height: number },
): { x: number; y: number } {
  const clamp = (v: number, extent: number, size: number) => Math.max(4, Math.min(v, extent - size - 4));
  return {
    x: clamp(Math.round((screen.width - toolbar.width) / 2), screen.width, toolbar.width),
    y: clamp(Math.round(screen.height - toolbar.height - 100), screen.height, toolbar.height),
  };
}
