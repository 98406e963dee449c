// The small pieces around the whiteboard's canvas: the zoom controls, the footer, the renderer
// statistics box and the watermark layer.
import { Minus, Plus } from 'lucide-react';
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
  type RefObject,
} from 'react';
import { drawWatermark, type WatermarkSettings } from '../../editor';
import { canvasRenderer, type RendererStats } from '../../engine/renderer';
import { WhiteboardTooltip } from '../WhiteboardTooltip';
import { theme } from '../../theme/tokens';

/** The front end's version as the footer shows it. */
const FRONTEND_VERSION = '0.1.0';

function ZoomButton({
  label,
  onClick,
  width,
  children,
}: {
  label: string;
  onClick(): void;
  width: number;
  children: ReactNode;
}) {
  const [hover, setHover] = useState(false);
  return (
    <WhiteboardTooltip text={label}>
      <button
        type="button"
        aria-label={label}
        onClick={onClick}
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => setHover(false)}
        style={{
          width,
          height: 42,
          border: 'none',
          borderRadius: 222,
          background: hover ? theme.color.surface : 'transparent',
          display: 'grid',
          placeItems: 'center',
          cursor: 'pointer',
          color: theme.color.ink,
          font: '500 14px Inter, system-ui, sans-serif',
          padding: 0,
        }}
      >
        {children}
      </button>
    </WhiteboardTooltip>
  );
}

export function ZoomControls(props: { zoom: number; onZoomIn(): void; onZoomOut(): void; onReset(): void }) {
  return (
    <div
      data-testid="whiteboard-zoom"
      data-print-hide
      data-no-drag
      onPointerDown={(e) => e.stopPropagation()}
      style={{
        position: 'absolute',
        right: 20,
        bottom: 20,
        zIndex: 40,
        display: 'flex',
        alignItems: 'center',
        gap: 4,
        padding: 4,
        background: 'rgba(255, 255, 255, 0.55)',
        backdropFilter: 'blur(12.5px)',
        border: '1px solid #E3E3E5',
        boxShadow: '0px 15px 45px rgba(207, 207, 217, 0.4)',
        borderRadius: 222,
      }}
    >
      <ZoomButton label="Zoom out" width={42} onClick={props.onZoomOut}>
        <Minus size={18} />
      </ZoomButton>
      <ZoomButton label="Reset zoom" width={36} onClick={props.onReset}>
        <span data-testid="whiteboard-zoom-percent">{Math.round(props.zoom * 100)}%</span>
      </ZoomButton>
      <ZoomButton label="Zoom in" width={42} onClick={props.onZoomIn}>
        <Plus size={18} />
      </ZoomButton>
    </div>
  );
}

export function WhiteboardFooter() {
  return (
    <footer
      data-print-hide
      style={{
        height: 44,
        flexShrink: 0,
        boxSizing: 'border-box',
        padding: 16,
        display: 'flex',
        alignItems: 'center',
        background: '#FFFFFF',
        borderTop: '1px solid #F3F4F6',
        font: '500 14px Inter, system-ui, sans-serif',
        color: theme.color.muted,
      }}
    >
      v{FRONTEND_VERSION}
    </footer>
  );
}

const MB = 1_048_576;

/** The statistics box's lines; before the first record the rates read "..." and the counts 0. */
export function perfLines(stats: RendererStats | null): string[] {
  const n = (v: number | undefined) => String(v ?? 0);
  const rate = (v: number | undefined) => (stats ? String(v) : '...');
  const s = stats ?? ({} as Partial<RendererStats>);
  const bytes = s.shapeCacheBytes ?? 0;
  return [
    'Renderer Perf',
    `FPS: ${rate(s.fps)}`,
    `Frame: ${rate(s.avgFrameMs)}ms avg / ${rate(s.maxFrameMs)}ms max`,
    `Drawn: ${n(s.totalDrawn)} | Culled: ${n(s.totalCulled)}`,
    `BmpCache: ${n(s.bitmapCacheHits)} hit / ${n(s.bitmapCacheMisses)} miss`,
    `PathCache: ${n(s.pathCacheHits)} hit / ${n(s.pathCacheMisses)} miss`,
    `Layers: static ${n(s.staticLayerRedraws)} / interact ${n(s.interactionFrames)}`,
    `Pan-blit: ${n(s.staticCacheBlits)}`,
    `ShapeCache: ${n(s.shapeCacheHits)} hit / ${n(s.shapeCacheMisses)} miss / ${n(s.shapeCacheEvictions)} evict`,
    `ShapeBytes: ${bytes > 0 ? `${(bytes / MB).toFixed(1)} MB` : '0 MB'}`,
  ];
}

const STATS_POLL_MS = 500;

/** The render engine's statistics, counted only while the box is on. */
export function RendererPerfOverlay({ on }: { on: boolean }) {
  const [stats, setStats] = useState<RendererStats | null>(null);
  useEffect(() => {
    const perf = canvasRenderer.perf;
    perf.enabled = on;
    if (!on) {
      setStats(null);
      return;
    }
    const timer = setInterval(() => setStats({ ...perf.stats }), STATS_POLL_MS);
    return () => {
      clearInterval(timer);
      perf.enabled = false;
    };
  }, [on]);
  if (!on) return null;
  const [title, ...rest] = perfLines(stats);
  return (
    <div data-testid="renderer-perf" style={perfBox}>
      <div style={{ color: '#FFFFFF', fontWeight: 700 }}>{title}</div>
      {rest.map((line) => (
        <div key={line.slice(0, 6)}>{line}</div>
      ))}
    </div>
  );
}

const perfBox: CSSProperties = {
  position: 'fixed',
  right: 12,
  bottom: 12,
  zIndex: 99999,
  background: 'rgba(0,0,0,0.85)',
  color: '#0f0',
  fontFamily: 'monospace',
  fontSize: 11,
  padding: '8px 12px',
  borderRadius: theme.radius.small,
  lineHeight: 1.6,
  minWidth: 200,
  pointerEvents: 'none',
};

/** The whiteboard's watermark over the view: fixed to the window, it neither pans nor zooms. */
export function WhiteboardWatermarkLayer({
  settings,
  area,
}: {
  settings: WatermarkSettings;
  area: RefObject<HTMLElement | null>;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [area]);
  const ratio = Math.min(typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1, 2);
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      const c = canvas.current;
      const ctx = c?.getContext('2d');
      if (!c || !ctx) return;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, c.width, c.height);
      ctx.scale(ratio, ratio);
      drawWatermark(ctx, size.width, size.height, settings);
    });
    return () => cancelAnimationFrame(frame);
  }, [settings, size, ratio]);
  return (
    <canvas
      ref={canvas}
      data-testid="whiteboard-watermark"
      width={Math.max(1, Math.round(size.width * ratio))}
      height={Math.max(1, Math.round(size.height * ratio))}
      style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', zIndex: 35, pointerEvents: 'none' }}
    />
  );
}
