// The pen/brush and highlighter option panels of the overlay in drawing mode. The pen panel hangs
// by the tool bar's pen button, so it waits while the tool bar moves (its anchor is stale) and
// gives way to the shape menu, which opens from the same strip. Both are placed from their props,
// not by measuring at every display frame: the overlay sits open for minutes and must idle.
import type { RefObject } from 'react';
import type { PlacementRect } from '../../engine/panels';
import { StrokeOptionsPopover } from '../../engine/strokes';

export interface StrokePanelsProps {
  tool: string;
  rotating: boolean;
  chromeHidden: boolean;
  shapeMenuOpen: boolean;
  penPanelVisible: boolean;
  penAnchorHidden: boolean;
  penAnchor: PlacementRect | null;
  avoidRect: PlacementRect | null;
  anchorRef: RefObject<HTMLElement | null>;
  onClosePen: () => void;
}

export function StrokePanels(p: StrokePanelsProps) {
  if (p.rotating) return null;
  if (p.tool === 'pen' && p.penPanelVisible && !p.penAnchorHidden && !p.shapeMenuOpen)
    return (
      <StrokeOptionsPopover
        mode="drawing"
        variant="editor"
        anchorRef={p.anchorRef}
        anchorRect={p.penAnchor}
        avoidRect={p.avoidRect}
        onClose={p.onClosePen}
        followAnchor={false}
      />
    );
  // No anchor: the highlighter has no button on the tool bar, so its panel stands above the bottom.
  if (p.tool === 'highlighter' && !p.chromeHidden)
    return <StrokeOptionsPopover mode="drawing" variant="editor" followAnchor={false} />;
  return null;
}
