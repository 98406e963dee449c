import { useEffect, useState, type CSSProperties } from 'react';
import { theme } from '../../theme/tokens';

declare global {
  interface Window {
    t?: (hex: string) => void;
  }
}

const TEAL = theme.color.accent;

const styles = {
  page: {
    display: 'flex',
    justifyContent: 'center',
    paddingTop: 8,
    background: 'transparent',
    fontFamily: '"Segoe UI", system-ui, -apple-system, sans-serif',
    userSelect: 'none',
    overflow: 'hidden',
  },
  pill: {
    display: 'flex',
    alignItems: 'center',
    gap: 10,
    whiteSpace: 'nowrap',
    background: 'rgba(255,255,255,0.97)',
    border: '1px solid rgba(53,158,146,0.22)',
    boxShadow: '0 10px 28px rgba(20,60,55,0.18), 0 2px 6px rgba(0,0,0,0.06)',
    borderRadius: 9999,
    padding: '8px 16px 8px 10px',
    backdropFilter: 'blur(18px)',
    animation: 'vantorel-toast 3s cubic-bezier(0.16,1,0.3,1) forwards',
  },
  badge: {
    width: 24,
    height: 24,
    borderRadius: '50%',
    background: TEAL,
    boxShadow: '0 0 0 4px rgba(53,158,146,0.12)',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    flex: 'none',
  },
  swatch: { width: 14, height: 14, borderRadius: '50%', border: '1.5px solid rgba(0,0,0,0.12)', flex: 'none' },
  label: { fontSize: 9.5, fontWeight: 700, letterSpacing: 0.6, color: TEAL, textTransform: 'uppercase' },
  text: {
    fontFamily: '"Consolas", "Monaco", "Courier New", monospace',
    fontWeight: 600,
    fontSize: theme.font.body,
    color: '#1f2937',
    letterSpacing: 0.4,
  },
} satisfies Record<string, CSSProperties>;

const KEYFRAMES = `@keyframes vantorel-toast {
  0% { opacity: 0; transform: translateY(-10px) scale(0.96) }
  11% { opacity: 1; transform: translateY(0) scale(1) }
  84% { opacity: 1; transform: translateY(0) scale(1) }
  100% { opacity: 0; transform: translateY(-6px) scale(0.98) }
}`;

let pending: string | null = null;
let deliver: ((hex: string) => void) | null = null;

/** Publishes window.t, keeping a colour that arrives before the view has mounted. */
export function installToastBridge(target: Window = window): void {
  target.t = (hex) => {
    pending = hex;
    deliver?.(hex);
  };
}

export function ColorToastPage() {
  const [hex, setHex] = useState('#000000');
  useEffect(() => {
    deliver = setHex;
    if (pending) setHex(pending);
    return () => {
      deliver = null;
    };
  }, []);
  return (
    <div style={styles.page}>
      <style>{KEYFRAMES}</style>
      <div style={styles.pill}>
        <div style={styles.badge}>
          <svg width={14} height={14} viewBox="0 0 24 24" fill="none" aria-hidden="true">
            <path
              d="M5 12.5l4.5 4.5L19 7.5"
              stroke="#fff"
              strokeWidth={3}
              strokeLinecap="round"
              strokeLinejoin="round"
            />
          </svg>
        </div>
        <span style={{ ...styles.swatch, background: hex }} />
        <div style={{ display: 'flex', flexDirection: 'column' }}>
          <span style={styles.label}>Copied</span>
          <span style={styles.text}>{hex}</span>
        </div>
      </div>
    </div>
  );
}
