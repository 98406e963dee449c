// The round red button that deletes the selected line or effect region.
import { Trash2 } from 'lucide-react';
import { deleteButtonPosition } from './deleteButton';
import type { SurfaceController } from '../controller';
import { EFFECT_TOOLS } from '../toolRows';
import type { ItemStoreState } from '../../store';
import { theme } from '../../../theme/tokens';

export function DeleteButton({
  controller,
  state,
  lines = true,
}: {
  controller: SurfaceController;
  state: ItemStoreState;
  /** Whether it serves a selected line; a surface whose line bar has a Delete of its own says no. */
  lines?: boolean;
}) {
  if (controller.gesture.kind !== 'idle' || controller.text.editing) return null;
  if (EFFECT_TOOLS.has(controller.tool) && !state.selectedEffectRegionId) return null;
  const item =
    lines && state.selectedLineStrokeId
      ? state.lineStrokes.find((l) => l.id === state.selectedLineStrokeId)
      : state.selectedEffectRegionId
        ? state.effectRegions.find((r) => r.id === state.selectedEffectRegionId)
        : undefined;
  const at = item && deleteButtonPosition(item, (p) => controller.toScreen(p));
  if (!item || !at) return null;
  return (
    <button
      type="button"
      title="Delete (Del)"
      aria-label="Delete (Del)"
      onPointerDown={(e) => e.stopPropagation()}
      onClick={() => {
        if (item.type === 'line') controller.store.deleteLineStroke(item.id);
        else controller.store.deleteEffectRegion(item.id);
      }}
      style={{
        position: 'absolute',
        left: at.left,
        top: at.top,
        width: 32,
        height: 32,
        borderRadius: '50%',
        border: 'none',
        background: theme.color.danger,
        color: '#FFFFFF',
        display: 'grid',
        placeItems: 'center',
        cursor: 'pointer',
        transition: 'left 0.05s ease-out, top 0.05s ease-out',
        animation: 'vantorel-fade-in 0.15s',
        zIndex: 25,
      }}
    >
      <Trash2 size={16} />
    </button>
  );
}
