// The tool bar page itself: a pill of round buttons, drawn without a component framework so the
// page is up at once. What the buttons and keys do lives in sidebarController.ts.
import { call } from '../../core/commands';
import { isInShell } from '../../core/transport';
import { frontendLogger } from '../../core/log';
import { theme } from '../../theme/tokens';
import { createSidebar, readRegion, type SidebarTool } from './sidebarController';

// 24-unit outline icons.
const ICONS: Record<string, string> = {
  pointer: 'M5 3l14 8-6 1.5L10 19z',
  rect: 'M4 5h16v14H4z',
  line: 'M5 19L19 5',
  arrow: 'M5 19L19 5M10 5h9v9',
  pen: 'M4 20l4-1L19 8l-3-3L5 16zM14 7l3 3',
  brush: 'M14 4l6 6-7 7-6-6zM7 11l-3 9 9-3',
  text: 'M5 5h14M12 5v14M9 19h6',
  capture: 'M4 8h3l2-3h6l2 3h3v11H4zM12 17a4 4 0 100-8 4 4 0 000 8z',
  screen: 'M6 6l12 12M18 6L6 18',
  zoom: 'M11 18a7 7 0 100-14 7 7 0 000 14zM16 16l5 5M11 8v6M8 11h6',
  spotlight: 'M12 19a7 7 0 100-14 7 7 0 000 14zM12 15a3 3 0 100-6 3 3 0 000 6z',
};

type Item = { id: string; label: string; icon: string; run: () => void } | 'separator';

const STYLE = `
html, body { margin: 0; background: transparent; overflow: hidden; height: 100%; }
body { display: flex; justify-content: center; font-family: Inter, system-ui, sans-serif; }
body.open-down { align-items: flex-start; }
body.open-up { align-items: flex-end; }
.bar { display: flex; align-items: center; gap: 6px; padding: 8px 14px; border-radius: ${theme.radius.pill}px;
  background: rgba(255,255,255,.92); border: 1px solid #e3e3e5; -webkit-app-region: drag; }
body.open-down .bar { box-shadow: 0 5px 14px rgba(0,0,0,.14), 0 1px 4px rgba(0,0,0,.08); }
body.open-up .bar { box-shadow: 0 -5px 14px rgba(0,0,0,.14), 0 -1px 4px rgba(0,0,0,.08); }
.bar button { width: 32px; height: 32px; border-radius: 50%; border: 0; background: transparent; padding: 0;
  display: flex; align-items: center; justify-content: center; color: ${theme.color.ink}; cursor: pointer;
  transition: transform 80ms; }
.bar button:hover { background: rgba(0,0,0,.06); }
.bar button:active { transform: scale(.94); }
.bar button.on { background: ${theme.color.accent}; color: ${theme.color.white}; }
.bar svg { width: 18px; height: 18px; fill: none; stroke: currentColor; stroke-width: 2; stroke-linecap: round;
  stroke-linejoin: round; pointer-events: none; }
.sep { width: 1px; height: 26px; background: rgba(0,0,0,.1); margin: 0 3px; }
`;

function icon(name: string): SVGSVGElement {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('d', ICONS[name]);
  svg.appendChild(path);
  return svg;
}

export function startSidebarPage(): void {
  const region = readRegion(window.location.search);
  document.body.classList.add(region.openDirection === 'up' ? 'open-up' : 'open-down');
  const style = document.createElement('style');
  style.textContent = STYLE;
  document.head.appendChild(style);
  // Outside the shell there is nobody to drive: the page stops at its layout class.
  if (!isInShell()) return;

  const buttons = new Map<string, HTMLButtonElement>();
  const sidebar = createSidebar(
    region,
    {
      render({ isPenBrush }) {
        for (const [id, b] of buttons) b.classList.toggle('on', sidebar.isHighlighted(id));
        const pen = buttons.get('t-pen');
        if (pen) {
          const label = isPenBrush ? 'Brush' : 'Pen';
          if (pen.getAttribute('aria-label') !== label) {
            pen.setAttribute('aria-label', label);
            pen.replaceChildren(icon(isPenBrush ? 'brush' : 'pen'));
          }
        }
      },
      buttonBox(id) {
        const r = buttons.get(id)?.getBoundingClientRect();
        return r ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
      },
      clientSize: () => ({
        width: document.documentElement.clientWidth || window.innerWidth,
        height: document.documentElement.clientHeight || window.innerHeight,
      }),
      screenPosition: () => ({ x: window.screenX, y: window.screenY }),
      pixelRatio: () => window.devicePixelRatio || 1,
    },
    { log: (message, data) => frontendLogger.scoped('capture.annotation', 'warn', message, data) },
  );
  Object.assign(window, sidebar.functions);

  const tool = (t: SidebarTool) => () => void sidebar.pick(t);
  const items: Item[] = [
    { id: 't-pointer', label: 'Pointer', icon: 'pointer', run: tool('pointer') },
    'separator',
    { id: 't-rect', label: 'Shapes', icon: 'rect', run: () => void sidebar.toggleShapeMenu() },
    { id: 't-line', label: 'Line', icon: 'line', run: tool('line') },
    { id: 't-arrow', label: 'Arrow', icon: 'arrow', run: tool('arrow') },
    { id: 't-pen', label: 'Pen', icon: 'pen', run: tool('pen') },
    'separator',
    { id: 't-text', label: 'Text', icon: 'text', run: tool('text') },
    { id: 'a-capture', label: 'Capture Screenshot', icon: 'capture', run: () => sidebar.capture() },
    'separator',
    { id: 'a-screen', label: 'Exit Screen Annotation', icon: 'screen', run: () => void sidebar.endAnnotation() },
    'separator',
    { id: 'a-zoom', label: 'Zoom In', icon: 'zoom', run: tool('zoom') },
    { id: 'a-spotlight', label: 'Spotlight', icon: 'spotlight', run: tool('spotlight') },
  ];
  const bar = document.createElement('div');
  bar.className = 'bar';
  for (const item of items) {
    if (item === 'separator') {
      const sep = document.createElement('div');
      sep.className = 'sep';
      bar.appendChild(sep);
      continue;
    }
    const b = document.createElement('button');
    b.id = item.id;
    b.type = 'button';
    b.setAttribute('aria-label', item.label);
    b.style.setProperty('-webkit-app-region', 'no-drag');
    b.appendChild(icon(item.icon));
    b.addEventListener('mouseenter', () => sidebar.showTooltip(item.id, b.getAttribute('aria-label') ?? item.label));
    b.addEventListener('mouseleave', () => sidebar.hideTooltip());
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      sidebar.hideTooltip();
      item.run();
    });
    buttons.set(item.id, b);
    bar.appendChild(b);
  }
  // The bar is the window's handle: a press outside the buttons drags the native window.
  bar.addEventListener('mousedown', (e) => {
    if (e.button === 0 && e.target === bar) void call('plugin:window|start_dragging').catch(() => undefined);
  });
  document.body.appendChild(bar);
  // Where nothing composites, the window's transparent slack around the pill would be black: the
  // window is cut to the pill, row by row along its round ends.
  const reportShape = () => {
    const r = bar.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    void call('set_annotation_window_shape', { rects: pillRows(r.left, r.top, r.width, r.height) }).catch(
      () => undefined,
    );
  };
  new ResizeObserver(reportShape).observe(bar);
  document.addEventListener('click', () => sidebar.closeShapeMenu());
  document.addEventListener('keydown', (e) => sidebar.onKey(e));
  // Where the pointer is tells the heartbeat whether the bar can be moving (see WATCH_BEATS).
  document.documentElement.addEventListener('mouseenter', () => sidebar.pointerOver(true));
  document.documentElement.addEventListener('mouseleave', () => sidebar.pointerOver(false));
  sidebar.start();
}

/** A fully rounded pill as one rectangle per row, [x, y, width, height] in CSS pixels. */
function pillRows(left: number, top: number, width: number, height: number): [number, number, number, number][] {
  const r = height / 2;
  const rows: [number, number, number, number][] = [];
  for (let y = 0; y < Math.ceil(height); y++) {
    const dy = Math.abs(y + 0.5 - r);
    const inset = dy >= r ? r : r - Math.sqrt(r * r - dy * dy);
    const x0 = Math.floor(left + inset);
    const x1 = Math.ceil(left + width - inset);
    if (x1 > x0) rows.push([x0, Math.floor(top) + y, x1 - x0, 1]);
  }
  return rows;
}
