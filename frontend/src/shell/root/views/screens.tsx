// Small full-window screens of the view switch.
import type { ReactNode } from 'react';
import { theme } from '../../../theme/tokens';

const SPIN = '@keyframes vantorel-spin{to{transform:rotate(360deg)}}';

export function LoadingScreen() {
  return (
    <div
      style={{
        position: 'fixed',
        inset: 0,
        background: theme.color.white,
        zIndex: 9999,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        fontFamily: 'Inter, system-ui, sans-serif',
      }}
    >
      <style>{SPIN}</style>
      <div
        style={{
          width: 48,
          height: 48,
          boxSizing: 'border-box',
          borderRadius: '50%',
          border: '3px solid #E5E7EB',
          borderTopColor: theme.color.accent,
          animation: 'vantorel-spin 0.8s linear infinite',
        }}
      />
      <div style={{ marginTop: 20, fontSize: theme.font.title, fontWeight: 600, color: theme.color.ink }}>
        Preparing annotation editor...
      </div>
      <div style={{ marginTop: 6, fontSize: theme.font.body, color: theme.color.secondaryText }}>Loading video</div>
    </div>
  );
}

export const CapturingBlank = () => <div style={{ position: 'fixed', inset: 0, background: '#000', zIndex: 9999 }} />;

/** A transparent window-sized drag area that centres its toolbar. */
export function RecorderToolbarHost({ children }: { children: ReactNode }) {
  return (
    <div
      data-drag-region
      style={{
        position: 'fixed',
        inset: 0,
        background: 'transparent',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        userSelect: 'none',
      }}
    >
      {children}
    </div>
  );
}
