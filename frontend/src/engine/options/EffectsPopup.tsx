// The effect tools' menu beside their tool button: blur, pixelate and redact with their keys.
import { Droplets, EyeOff, Grid3x3 } from 'lucide-react';
import type { RefObject } from 'react';
import { pagePlatform } from '../../core';
import type { Side } from '../panels';
import { EFFECT_TOOL_ROWS, type EffectToolId } from './palettes';
import { PopupRow, rectOf, ToolPopupFrame } from './ToolPopupFrame';
import { effectKeyBadges } from './toolPopups';

export interface EffectsPopupProps {
  anchorRef: RefObject<HTMLElement | null>;
  currentTool: string;
  preferredSide?: Side;
  onSelect: (tool: EffectToolId) => void;
  onClose: () => void;
}

const ICONS = { blur: Droplets, pixelate: Grid3x3, redact: EyeOff } as const;
const LOOK = { alpha: 0.96, blur: 20, minWidth: 240 };

export function EffectsPopup({ anchorRef, currentTool, preferredSide = 'top', onSelect, onClose }: EffectsPopupProps) {
  return (
    <ToolPopupFrame
      label="Effects"
      look={LOOK}
      anchorRef={anchorRef}
      getAnchorRect={() => rectOf(anchorRef.current)}
      preferredSide={preferredSide}
      draggable
      onClose={onClose}
    >
      {EFFECT_TOOL_ROWS.map((row) => {
        const Icon = ICONS[row.value];
        return (
          <PopupRow
            key={row.value}
            icon={<Icon size={18} />}
            label={row.label}
            current={currentTool === row.value}
            currentTint="rgba(53,158,146,0.08)"
            tintLabel="all"
            badges={effectKeyBadges(row.key, pagePlatform())}
            onChoose={() => {
              onSelect(row.value);
              onClose();
            }}
          />
        );
      })}
    </ToolPopupFrame>
  );
}
