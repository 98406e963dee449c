// The bar over a selection of two or more items: how many, and what can be done to all of them.
import { ArrowDown, ArrowUp, Copy, Trash2 } from 'lucide-react';
import { BAR_STYLE, BarButton, BarGrip, Divider, inBody, useItemBar } from '../../engine/options';
import type { ItemStore } from '../../engine/store';
import { theme } from '../../theme/tokens';

export function MultiSelectionBar({
  store,
  count,
  position,
  onDuplicated,
}: {
  store: ItemStore;
  count: number;
  /** The top centre of the selection's box on screen. */
  position: { x: number; y: number };
  onDuplicated(): void;
}) {
  const bar = useItemBar('editor', position, 0);
  return inBody(
    <div
      ref={bar.ref}
      data-testid="multi-selection-bar"
      style={{ ...BAR_STYLE, ...bar.style }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <BarGrip grip={bar.grip} width={20} dots={theme.color.faint} cursor="grab" />
      <span style={{ font: '500 12px Inter, sans-serif', padding: '0 8px', whiteSpace: 'nowrap' }}>
        {count} selected
      </span>
      <Divider />
      <BarButton
        label="Duplicate"
        onClick={() => {
          store.duplicateSelected();
          onDuplicated();
        }}
      >
        <Copy size={18} />
      </BarButton>
      <BarButton label="Bring Forward" onClick={() => store.bringSelectedForward()}>
        <ArrowUp size={18} />
      </BarButton>
      <BarButton label="Send Backward" onClick={() => store.sendSelectedBackward()}>
        <ArrowDown size={18} />
      </BarButton>
      <Divider />
      <BarButton label={`Delete ${count} items`} onClick={() => store.deleteSelected()}>
        <Trash2 size={18} />
      </BarButton>
    </div>,
  );
}
