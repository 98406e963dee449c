// Round delete buttons beside the magnifier insets while the magnifier tool is out (a press on an
// inset takes that tool), and beside the spotlights while the spotlight tool is out or one of them
// is the active spotlight.
import { Trash2 } from 'lucide-react';
import type { SurfaceController } from '../../engine/surface';
import type { ItemStoreState } from '../../engine/store';
import { overlayDeleteAt } from './bars';
import { theme } from '../../theme/tokens';

interface Props {
  controller: SurfaceController;
  state: ItemStoreState;
  tool: string;
  activeSpotlightId: string | null;
  onSpotlightRemoved(id: string): void;
  /** Off where the spotlights have a delete of their own (the screen-annotation popup). */
  spotlights?: boolean;
}

function RoundDelete({ label, at, onClick }: { label: string; at: { left: number; top: number }; onClick(): void }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onPointerDown={(e) => e.stopPropagation()}
      onClick={onClick}
      style={{
        position: 'absolute',
        left: at.left,
        top: at.top,
        width: 32,
        height: 32,
        borderRadius: '50%',
        border: `1px solid ${theme.color.line}`,
        background: '#FFFFFF',
        color: theme.color.ink,
        boxShadow: '0px 4px 12px rgba(207, 207, 217, 0.6)',
        display: 'grid',
        placeItems: 'center',
        cursor: 'pointer',
        zIndex: 10300,
      }}
    >
      <Trash2 size={16} />
    </button>
  );
}

export function OverlayDeleteButtons({
  controller,
  state,
  tool,
  activeSpotlightId,
  onSpotlightRemoved,
  spotlights: withSpotlights = true,
}: Props) {
  if (controller.gesture.kind !== 'idle' || state.isDragging || state.isRotating) return null;
  const corner = (r: { x: number; y: number; width: number }) => {
    const p = controller.toScreen({ x: r.x + r.width, y: r.y });
    return overlayDeleteAt({ right: p.x, top: p.y });
  };
  const insets = tool === 'zoom-in' ? state.zooms : [];
  const spotlights = !withSpotlights
    ? []
    : tool === 'spotlight'
      ? state.spotlights
      : state.spotlights.filter((s) => s.id === activeSpotlightId);
  return (
    <>
      {insets.map((z) => (
        <RoundDelete
          key={z.id}
          label="Delete magnifier"
          at={corner(z.displayRect)}
          onClick={() => controller.store.removeZoom(z.id)}
        />
      ))}
      {spotlights.map((s) => (
        <RoundDelete
          key={s.id}
          label="Delete spotlight"
          at={corner(s)}
          onClick={() => {
            controller.store.removeSpotlight(s.id);
            onSpotlightRemoved(s.id);
          }}
        />
      ))}
    </>
  );
}
