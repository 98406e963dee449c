// While an export renders or waits on its save dialog, keys typed meanwhile would reach the canvas
// as tool keys (Ctrl+A, Backspace) and change what is being saved. They reach nothing until it ends.

const swallow = (e: Event) => {
  e.preventDefault();
  e.stopImmediatePropagation();
};

/** Runs `work` with every key press and release of the page stopped before any handler sees it. */
export async function holdingKeys<T>(work: () => Promise<T>, target: Window = window): Promise<T> {
  target.addEventListener('keydown', swallow, true);
  target.addEventListener('keyup', swallow, true);
  try {
    return await work();
  } finally {
    target.removeEventListener('keydown', swallow, true);
    target.removeEventListener('keyup', swallow, true);
  }
}
