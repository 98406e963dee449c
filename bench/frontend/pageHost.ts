// How a bench page hands its figures out: Chromium's runner calls `window[name]()` once the page
// says `__ready`; the WebKitGTK runner has no such hook and takes the figures from the `done`
// message handler it registered, so there the page starts the run itself.
type Runner = () => Promise<unknown>;

export function exposeBench(name: string, run: Runner): void {
  const page = window as unknown as Record<string, unknown> & {
    webkit?: { messageHandlers?: { done?: { postMessage(v: string): void } } };
  };
  page[name] = run;
  page.__ready = true;
  const done = page.webkit?.messageHandlers?.done;
  if (!done) return;
  setTimeout(async () => {
    try {
      done.postMessage(JSON.stringify(await run()));
    } catch (e) {
      done.postMessage(JSON.stringify([`failed: ${(e as Error).message}`]));
    }
  }, 100);
}
