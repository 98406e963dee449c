import { startBorderPulse } from '../recording/borderPulse';

startBorderPulse(Array.from(document.querySelectorAll<HTMLElement>('.edge')), {
  setInterval: (run, ms) => window.setInterval(run, ms),
  clearInterval: (handle) => window.clearInterval(handle as number),
  frame: (run) => void window.requestAnimationFrame(run),
  now: () => performance.now(),
});
