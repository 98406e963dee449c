import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { MAGNIFIER_CANVAS_SIZE, drawMagnifier, type MagnifierSurface } from './drawMagnifier';
import { createSampleChannel, decodeSample } from './sample';
import { theme } from '../../theme/tokens';

declare global {
  interface Window {
    u?: (data: string, side: number, hex: string) => void;
    copied?: (hex: string) => void;
  }
}

const samples = createSampleChannel();
const confirmations = createSampleChannel();

/** Publishes the page's functions for the back end's scripts, before React mounts anything. */
export function installMagnifierBridge(target: Window = window): void {
  target.u = (data, side, hex) => samples.publish({ data, side, hex });
  target.copied = (hex) => confirmations.publish({ data: '', side: 0, hex });
}

const TEAL = theme.color.accent;
const MONO = '"Consolas", "Monaco", "Courier New", monospace';

const styles = {
  page: {
    background: '#1a1a2e',
    height: '100vh',
    overflow: 'hidden',
    userSelect: 'none',
    boxSizing: 'border-box',
  },
  column: { display: 'flex', flexDirection: 'column', alignItems: 'center', padding: 6, gap: 6 },
  // An outline rather than a border: the 144 px window has room for the 132 px canvas and its
  // padding only, and a border would squeeze the canvas and blur its cells.
  canvas: {
    width: MAGNIFIER_CANVAS_SIZE,
    height: MAGNIFIER_CANVAS_SIZE,
    outline: '1.5px solid rgba(255,255,255,0.12)',
    display: 'block',
  },
  row: { display: 'flex', alignItems: 'center', gap: 7 },
  swatch: { width: 12, height: 12, borderRadius: '50%', border: '1.5px solid rgba(255,255,255,0.2)' },
  text: {
    fontFamily: MONO,
    fontWeight: 600,
    fontSize: theme.font.small,
    color: 'rgba(255,255,255,0.9)',
    letterSpacing: 0.4,
  },
  confirmation: {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    justifyContent: 'center',
    height: '100%',
    gap: 12,
  },
  badge: {
    width: 52,
    height: 52,
    borderRadius: '50%',
    background: TEAL,
    boxShadow: '0 0 0 6px rgba(53,158,146,0.18)',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    animation: 'vantorel-pop 0.3s cubic-bezier(0.16,1,0.4,1.25) both',
  },
} satisfies Record<string, CSSProperties>;

const KEYFRAMES =
  '@keyframes vantorel-pop { from { transform: scale(0.4); opacity: 0 } to { transform: scale(1); opacity: 1 } }';

function CheckMark({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" aria-hidden="true">
      <path d="M5 12.5l4.5 4.5L19 7.5" stroke="#fff" strokeWidth={2.6} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function MagnifierPage() {
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const [hex, setHex] = useState('#000000');
  const [copiedHex, setCopiedHex] = useState<string | null>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    let surface: MagnifierSurface | null = null;
    const stop = samples.subscribe(({ data, side, hex: centre }) => {
      const pixels = decodeSample(data, side);
      if (!pixels) return;
      if (!surface || surface.scratch.side !== side) {
        const scratch = document.createElement('canvas');
        scratch.width = side;
        scratch.height = side;
        const scratchCtx = scratch.getContext('2d');
        if (!scratchCtx) return;
        surface = { ctx, scratch: { canvas: scratch, ctx: scratchCtx, side } };
      }
      drawMagnifier(surface, pixels, side);
      setHex(centre);
    });
    const stopConfirm = confirmations.subscribe(({ hex: picked }) => setCopiedHex(picked));
    return () => {
      stop();
      stopConfirm();
    };
  }, []);

  return (
    <div style={styles.page}>
      <style>{KEYFRAMES}</style>
      {copiedHex === null ? (
        <div style={styles.column}>
          <canvas ref={canvasRef} width={MAGNIFIER_CANVAS_SIZE} height={MAGNIFIER_CANVAS_SIZE} style={styles.canvas} />
          <div style={styles.row}>
            <span style={{ ...styles.swatch, background: hex }} />
            <span style={styles.text}>{hex}</span>
          </div>
        </div>
      ) : (
        <div style={styles.confirmation}>
          <div style={styles.badge}>
            <CheckMark size={28} />
          </div>
          <div style={styles.row}>
            <span style={{ ...styles.swatch, background: copiedHex }} />
            <span style={styles.text}>{copiedHex}</span>
          </div>
        </div>
      )}
    </div>
  );
}
