// What the memory benchmarks do on the whiteboard: a person's few minutes of drawing.
import { until } from '../../tests/e2e/harness.mjs';

/** Opens the whiteboard from the launcher and draws 40 rectangles, pen strokes and ellipses on it. */
export async function drawOnWhiteboard(app) {
  await app.run(() => document.querySelector('[aria-label="Whiteboard"]').click());
  const box = await until(
    async () =>
      (
        await app.run(() => {
          const canvas = document.querySelector('[data-testid="whiteboard-canvas"]');
          if (!canvas || window.innerWidth < 1000) return null;
          const r = canvas.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return hit?.closest('[data-testid="whiteboard-surface"]') ? { x: r.left, y: r.top, w: r.width, h: r.height } : null;
        })
      ).ok,
    (b) => b !== null,
  );
  const keys = (...values) => app.keys(...values);
  const drag = async (from, to) => {
    await app.cmd('POST', '/actions', {
      actions: [
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', x: from[0], y: from[1], duration: 0 },
            { type: 'pointerDown', button: 0 },
            ...[1, 2, 3, 4].map((i) => ({ type: 'pointerMove', x: Math.round(from[0] + ((to[0] - from[0]) * i) / 4), y: Math.round(from[1] + ((to[1] - from[1]) * i) / 4), duration: 20 })),
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
    await app.cmd('DELETE', '/actions');
  };
  // Rectangles, ellipses and pen strokes over the board: a person's few minutes of drawing.
    for (const [tool, count] of [['s', 15], ['p', 15], ['o', 10]]) {
    await keys(tool);
    for (let i = 0; i < count; i++) {
      const x = Math.round(box.x + 100 + ((i * 97) % (box.w - 400)));
      const y = Math.round(box.y + 100 + ((i * 53) % (box.h - 300)));
      await drag([x, y], [x + 120 + i * 3, y + 80 + i * 2]);
    }
  }
}
