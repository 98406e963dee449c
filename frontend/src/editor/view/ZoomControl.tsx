// The glass pill at the bottom right: fit toggle, zoom out, the level (resets), zoom in.
import { Maximize2, Minimize2, Minus, Plus } from 'lucide-react';
import type { ReactNode } from 'react';
import { theme } from '../../theme/tokens';

const round: React.CSSProperties = {
  minWidth: 36,
  height: 36,
  borderRadius: 18,
  border: 'none',
  background: 'transparent',
  display: 'grid',
  placeItems: 'center',
  cursor: 'pointer',
  font: '500 12px Inter, sans-serif',
  color: theme.color.ink,
};

const Button = ({ title, onClick, children }: { title: string; onClick(): void; children: ReactNode }) => (
  <button type="button" title={title} aria-label={title} onClick={onClick} style={round}>
    {children}
  </button>
);

export function ZoomControl(props: {
  /** How large the image is shown against its own pixels (1: one screen pixel each), for the label. */
  shown: number;
  restoring: boolean;
  bottom: number;
  onFit(): void;
  onZoomOut(): void;
  onReset(): void;
  onZoomIn(): void;
}) {
  return (
    <div
      data-testid="zoom-control"
      data-no-drag
      style={{
        position: 'fixed',
        right: 20,
        bottom: props.bottom,
        display: 'flex',
        gap: 2,
        padding: 4,
        borderRadius: 24,
        background: 'rgba(255,255,255,0.55)',
        backdropFilter: 'blur(12.5px)',
        border: '1px solid #E3E3E5',
        zIndex: 50,
      }}
    >
      <Button title={props.restoring ? 'Restore zoom' : 'Fit to screen'} onClick={props.onFit}>
        {props.restoring ? <Minimize2 size={18} color={theme.color.accent} /> : <Maximize2 size={18} />}
      </Button>
      <Button title="Zoom out" onClick={props.onZoomOut}>
        <Minus size={18} />
      </Button>
      <Button title="Reset zoom" onClick={props.onReset}>
        {`${Math.round(props.shown * 100)}%`}
      </Button>
      <Button title="Zoom in" onClick={props.onZoomIn}>
        <Plus size={18} />
      </Button>
    </div>
  );
}
