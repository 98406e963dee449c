// What the overlay shows, as rectangles, for desktops without a compositing manager: there its
// transparent pixels come out black, so the window is cut down to what it draws (the strokes on
// its canvases and its floating panels) and the desktop shows everywhere else.

/** [x, y, width, height] in the page's CSS pixels. */
export type ShapeRect = [number, number, number, number];

/** Below this alpha a pixel is an antialiased fringe: shown over black it would read as a dark halo. */
const MIN_ALPHA = 96;

/**
 * The opaque pixels of an RGBA image as rectangles: runs along each row, a run stacked onto the
 * same run of the rows above so that a straight edge is one rectangle. `scale` is image pixels per
 * CSS pixel; the rectangles are in CSS pixels, rounded outwards.
 */
export function opaqueRects(data: Uint8ClampedArray, width: number, height: number, scale = 1): ShapeRect[] {
  const out: ShapeRect[] = [];
  // Runs of the previous row still growing downwards, by "start,end".
  let open = new Map<string, { x: number; y: number; w: number; h: number }>();
  for (let y = 0; y < height; y++) {
    const next = new Map<string, { x: number; y: number; w: number; h: number }>();
    const row = y * width * 4;
    let x = 0;
    while (x < width) {
      if (data[row + x * 4 + 3] < MIN_ALPHA) {
        x++;
        continue;
      }
      const start = x;
      while (x < width && data[row + x * 4 + 3] >= MIN_ALPHA) x++;
      const key = `${start},${x}`;
      const run = open.get(key);
      if (run) {
        run.h++;
        open.delete(key);
        next.set(key, run);
      } else {
        next.set(key, { x: start, y, w: x - start, h: 1 });
      }
    }
    for (const r of open.values()) out.push(toCss(r, scale));
    open = next;
  }
  for (const r of open.values()) out.push(toCss(r, scale));
  return out;
}

function toCss(r: { x: number; y: number; w: number; h: number }, scale: number): ShapeRect {
  if (scale === 1) return [r.x, r.y, r.w, r.h];
  const x0 = Math.floor(r.x / scale);
  const y0 = Math.floor(r.y / scale);
  return [x0, y0, Math.ceil((r.x + r.w) / scale) - x0, Math.ceil((r.y + r.h) / scale) - y0];
}

interface ShapeSource {
  /** The drawing layers. */
  canvases(): HTMLCanvasElement[];
  /** Boxes of the floating controls shown over the drawing (panels, bars, tooltips, buttons). */
  controls(): ShapeRect[];
  /** Whether the window should hold the pointer: sent along, and a change of it is sent too. */
  holds?(): boolean;
  /** Hands the rectangles to the window; answers whether the cut is in force. */
  send(rects: ShapeRect[], hold: boolean): Promise<boolean>;
  schedule(run: () => void, ms: number): unknown;
}

/** How long a report waits for the page's next frames before it goes without them. */
export const FRAME_WAIT_MS = 250;

interface FrameClock {
  setTimeout(run: () => void, ms: number): unknown;
  requestAnimationFrame(run: () => void): unknown;
}

/**
 * Runs `run` after `ms` and the two frames that follow, so that what a change paints is read.
 * The page may get no frames at all (a web view that takes its window for hidden, which a window
 * cut down to a few rectangles can be): then it runs anyway once FRAME_WAIT_MS have passed, since a
 * report left waiting keeps the window cut to what it showed before. `late` hears of that.
 */
export function afterFrames(run: () => void, ms: number, clock: FrameClock, late: () => void = () => undefined) {
  clock.setTimeout(() => {
    let done = false;
    const go = (inTime: boolean) => {
      if (done) return;
      done = true;
      if (!inTime) late();
      run();
    };
    clock.requestAnimationFrame(() => clock.requestAnimationFrame(() => go(true)));
    clock.setTimeout(() => go(false), FRAME_WAIT_MS);
  }, ms);
}

/** The gap between two reports while the drawing changes: about 20 a second. */
const SHAPE_REPORT_MS = 50;
/** When a change is looked at again. */
const SETTLE_MS = [300, 1000];

/**
 * Reports the overlay's shape after changes, at most every SHAPE_REPORT_MS and only when it
 * differs from the last one. Once the window answers that no cut is needed (a compositor blends
 * it), it stops reading pixels altogether.
 */
export function createShapeReporter(source: ShapeSource) {
  let pending = false;
  let needed = true;
  let lastKey = '';
  let lastAt = -Infinity;
  let inFlight = false;

  const measure = (): ShapeRect[] => {
    const rects: ShapeRect[] = [];
    for (const canvas of source.canvases()) {
      if (canvas.width === 0 || canvas.height === 0) continue;
      const g = canvas.getContext('2d', { willReadFrequently: true } as CanvasRenderingContext2DSettings);
      if (!g) continue;
      const shown = canvas.getBoundingClientRect();
      const scale = shown.width > 0 ? canvas.width / shown.width : 1;
      const found = opaqueRects(
        g.getImageData(0, 0, canvas.width, canvas.height).data,
        canvas.width,
        canvas.height,
        scale,
      );
      for (const r of found) rects.push([r[0] + shown.left, r[1] + shown.top, r[2], r[3]]);
    }
    return rects.concat(source.controls());
  };

  const run = () => {
    pending = false;
    if (!needed) return;
    if (inFlight) {
      request();
      return;
    }
    lastAt = performance.now();
    const rects = measure();
    // The hold is part of what was sent: a window that grew to the screen after the last report
    // must hear that it now holds the pointer, though it draws the same.
    const hold = source.holds?.() ?? false;
    const key = JSON.stringify([hold, rects]);
    if (key === lastKey) return;
    lastKey = key;
    inFlight = true;
    source.send(rects, hold).then(
      (shaped) => {
        inFlight = false;
        needed = shaped;
      },
      () => {
        inFlight = false;
        lastKey = '';
      },
    );
  };

  const request = () => {
    if (pending || !needed) return;
    pending = true;
    const wait = Math.max(0, SHAPE_REPORT_MS - (performance.now() - lastAt));
    source.schedule(run, wait);
  };

  // The canvases may paint a change later than the page's own update (a finished stroke goes
  // from the live layer to the drawing, a magnifier waits for its capture): looked at again once
  // things have settled, the newest change counting.
  let settleTurn = 0;
  const settle = () => {
    const turn = ++settleTurn;
    for (const ms of SETTLE_MS)
      source.schedule(() => {
        if (turn === settleTurn) request();
      }, ms);
  };

  return {
    /** Something on the page may have changed what it shows. */
    changed() {
      request();
      settle();
    },
    /** Whether the window still wants reports. */
    get needed() {
      return needed;
    },
  };
}

/**
 * The boxes of what the page shows besides its canvases: below `root`, every outermost element
 * that holds no canvas and takes up room (a panel is one box, its buttons inside it). Elements
 * that hold a canvas are looked into; the canvases themselves are read by their pixels.
 */
export function controlBoxes(root: Element): ShapeRect[] {
  const out: ShapeRect[] = [];
  const visit = (el: Element) => {
    for (const child of Array.from(el.children)) {
      if (child instanceof HTMLCanvasElement || child.tagName === 'SCRIPT' || child.tagName === 'STYLE') continue;
      if (child.querySelector('canvas')) {
        visit(child);
        continue;
      }
      const style = getComputedStyle(child);
      if (style.display === 'none' || style.visibility === 'hidden' || style.opacity === '0') continue;
      const r = child.getBoundingClientRect();
      if (r.width * r.height <= 1) continue;
      const x = Math.floor(r.left);
      const y = Math.floor(r.top);
      out.push([x, y, Math.ceil(r.right) - x, Math.ceil(r.bottom) - y]);
    }
  };
  visit(root);
  return out;
}
