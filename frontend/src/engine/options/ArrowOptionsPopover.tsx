// The option bar of a selected arrow or connector: swap sides, head, colour, style, thickness, delete.
import { ArrowLeftRight, MoveRight, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { ArrowHeadType, LineStyle } from '../model';
import type { StoreKind } from '../store/state';
import { SwatchColorDialog } from '../swatches';
import { colourText, parseColourText, swappedArrowSides } from './itemOptions';
import { barPosition, BarButton, BAR_STYLE, Divider, inBody, PANEL_STYLE, StyleRow } from './OptionBar';
import { ARROW_HEADS, THICKNESS_RANGE } from './palettes';
import { useStoreState } from './useStoreState';

type Panel = 'head' | 'colour' | 'style' | 'thickness' | null;

export interface ArrowOptionsPopoverProps {
  arrowId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  kind?: StoreKind;
}

export function ArrowOptionsPopover({ arrowId, position, onDelete, kind = 'whiteboard' }: ArrowOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const colourButton = useRef<HTMLButtonElement | null>(null);
  const [dialogAt, setDialogAt] = useState<{ x: number; y: number } | null>(null);
  const pressOnColour = useRef(false);
  const closedByThatPress = useRef(false);
  // The dialog closes on any press outside itself, the Color button included, before the button's
  // click arrives; the click must then leave it closed instead of opening it again.
  useEffect(() => {
    const onPress = (e: PointerEvent) => {
      pressOnColour.current = !!colourButton.current?.contains(e.target as Node);
      closedByThatPress.current = false;
    };
    window.addEventListener('pointerdown', onPress, true);
    return () => window.removeEventListener('pointerdown', onPress, true);
  }, []);
  const arrow = state.arrowStrokes.find((a) => a.id === arrowId);
  if (!arrow) return null;
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  // Each choice applies to the arrow and becomes the default for the next one.
  const apply = (patch: {
    headType?: ArrowHeadType;
    style?: LineStyle;
    width?: number;
    color?: string;
    opacity?: number;
    gradient?: undefined;
  }) => {
    store.updateArrowStroke(arrow.id, patch, 'record');
    store.updateArrowDefaults(patch as never);
  };
  return inBody(
    <div role="toolbar" aria-label="Arrow options" style={{ ...BAR_STYLE, ...barPosition(position, 64) }}>
      <BarButton
        label="Swap arrow sides"
        onClick={() => store.updateArrowStroke(arrow.id, swappedArrowSides(arrow), 'record')}
      >
        <ArrowLeftRight size={18} />
      </BarButton>
      <BarButton label="Arrow head" onClick={() => toggle('head')}>
        <MoveRight size={18} />
      </BarButton>
      <Divider />
      <BarButton
        ref={colourButton}
        label="Color"
        onClick={() => {
          if (closedByThatPress.current) {
            closedByThatPress.current = false;
            return;
          }
          const r = colourButton.current?.getBoundingClientRect();
          setDialogAt(r ? { x: r.left, y: r.bottom } : null);
          toggle('colour');
        }}
      >
        <span
          style={{ width: 22, height: 22, borderRadius: '50%', background: arrow.color, opacity: arrow.opacity / 100 }}
        />
      </BarButton>
      <BarButton label="Line style" onClick={() => toggle('style')}>
        <span style={{ width: 20, borderTop: `2px ${arrow.style} currentColor` }} />
      </BarButton>
      <BarButton label="Thickness" onClick={() => toggle('thickness')}>
        <span style={{ width: 20, height: Math.min(arrow.width, 8), background: 'currentColor', borderRadius: 2 }} />
      </BarButton>
      <Divider />
      <BarButton
        label="Delete"
        onClick={() => {
          store.deleteArrowStroke(arrow.id);
          onDelete?.();
        }}
      >
        <Trash2 size={18} />
      </BarButton>
      {panel === 'head' && (
        <div role="listbox" style={{ ...PANEL_STYLE, width: 200, padding: 4 }}>
          {ARROW_HEADS.map((h) => (
            <div
              key={h.value}
              role="option"
              aria-selected={arrow.headType === h.value}
              onClick={() => {
                apply({ headType: h.value });
                setPanel(null);
              }}
              style={{
                height: 28,
                display: 'flex',
                alignItems: 'center',
                padding: '0 8px',
                borderRadius: 6,
                cursor: 'pointer',
                background: arrow.headType === h.value ? '#F4F4F4' : 'transparent',
                fontSize: 13,
              }}
            >
              {h.label}
            </div>
          ))}
        </div>
      )}
      {panel === 'colour' && (
        <SwatchColorDialog
          isOpen
          initialColor={colourText(arrow.color, arrow.opacity ?? 100)}
          onColorChange={(text) => apply({ ...parseColourText(text), gradient: undefined })}
          onClose={() => {
            closedByThatPress.current = pressOnColour.current;
            setPanel(null);
          }}
          preferredSide="bottom"
          preferredAlign="start"
          {...(kind === 'whiteboard'
            ? { position: dialogAt, variant: 'whiteboard' as const }
            : { anchor: colourButton, variant: 'editor' as const })}
        />
      )}
      {panel === 'style' && (
        <StyleRow
          current={arrow.style}
          onPick={(style) => {
            apply({ style });
            setPanel(null);
          }}
        />
      )}
      {panel === 'thickness' && (
        <label style={{ ...PANEL_STYLE, width: 176, display: 'grid', fontSize: 12 }}>
          <span>
            Thickness <b>{arrow.width}</b>
          </span>
          <input
            type="range"
            min={THICKNESS_RANGE[0]}
            max={THICKNESS_RANGE[1]}
            value={arrow.width}
            onChange={(e) => apply({ width: Number(e.target.value) })}
          />
        </label>
      )}
    </div>,
  );
}
