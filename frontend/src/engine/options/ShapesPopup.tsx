// The shapes tool's menu: which kind of shape the tool draws next.
import { Circle, Hexagon, Square, Triangle } from 'lucide-react';
import type { RefObject } from 'react';
import type { PlacementRect, Side } from '../panels';
import { SHAPE_MENU_ROWS, type ShapeMenuType } from './palettes';
import { PopupRow, rectOf, ToolPopupFrame } from './ToolPopupFrame';
import { toolPopupAnchor } from './toolPopups';

export interface ShapesPopupProps {
  anchorRef: RefObject<HTMLElement | null>;
  anchorRect?: PlacementRect | null;
  avoidRect?: PlacementRect | null;
  currentShape: string;
  preferredSide?: Side;
  /** The host decides whether a choice also closes the menu. */
  onSelect: (shape: ShapeMenuType) => void;
  onClose: () => void;
}

const ICONS = { rectangle: Square, circle: Circle, triangle: Triangle, polygon: Hexagon } as const;
export const LIGHT_FRAME = { alpha: 0.8, blur: 12.5 };

export function ShapesPopup(props: ShapesPopupProps) {
  const { anchorRef, anchorRect, avoidRect, currentShape, preferredSide = 'top', onSelect, onClose } = props;
  return (
    <ToolPopupFrame
      label="Shapes"
      look={{ ...LIGHT_FRAME, minWidth: 200 }}
      anchorRef={anchorRef}
      getAnchorRect={() => toolPopupAnchor(anchorRect, avoidRect, rectOf(anchorRef.current))}
      preferredSide={preferredSide}
      avoidRects={avoidRect ? [avoidRect] : undefined}
      draggable
      onClose={onClose}
    >
      {SHAPE_MENU_ROWS.map((row) => {
        const Icon = ICONS[row.value];
        return (
          <PopupRow
            key={row.value}
            icon={<Icon size={18} />}
            label={row.label}
            current={currentShape === row.value}
            currentTint="rgba(0,0,0,0.06)"
            tintLabel="icon-and-label"
            badges={[row.key]}
            onChoose={() => onSelect(row.value)}
          />
        );
      })}
    </ToolPopupFrame>
  );
}
