// The option bar of a selected arrow or connector: swap sides, head, colour, style, thickness, delete.
import { ArrowLeftRight } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { arrowHeadShapes } from '../geometry/arrowHeads';
import type { ArrowHeadType, LineStyle } from '../model';
import type { StoreKind } from '../store/state';
import { SwatchColorDialog } from '../swatches';
import { colourText, parseColourText, swappedArrowSides } from './itemOptions';
import { inBody, useCloseOnOutsidePress, useItemBar } from './barPlacement';
import {
  BarButton,
  BarGrip,
  BAR_STYLE,
  Divider,
  DeleteBarButton,
  HistorySlider,
  PANEL_STYLE,
  StyleRow,
} from './barWidgets';
import { ARROW_HEADS, THICKNESS_RANGE } from './palettes';
import { useStoreState } from './useStoreState';
import { theme } from '../../theme/tokens';

type Panel = 'head' | 'colour' | 'style' | 'thickness' | null;

export interface ArrowOptionsPopoverProps {
  arrowId: string;
  position: { x: number; y: number };
  onDelete?(): void;
  kind?: StoreKind;
}

/** A short shaft ending in the head, drawn from the head's own outline. */
function HeadIcon({ head }: { head: ArrowHeadType }) {
  if (head === 'none')
    return (
      <svg width={20} height={20} viewBox="0 0 20 20" aria-hidden>
        <line x1={2} y1={10} x2={18} y2={10} stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" />
      </svg>
    );
  const h = arrowHeadShapes[head];
  return (
    <svg width={20} height={20} viewBox={`${h.tipX - 19} ${h.tipY - 10} 20 20`} aria-hidden>
      <line x1={h.tipX - 17} y1={h.tipY} x2={h.shaftEndX} y2={h.tipY} stroke="currentColor" strokeWidth={1.5} />
      <path d={h.path} fill="currentColor" />
    </svg>
  );
}

export function ArrowOptionsPopover({ arrowId, position, onDelete, kind = 'editor' }: ArrowOptionsPopoverProps) {
  const { store, state } = useStoreState(kind);
  const [panel, setPanel] = useState<Panel>(null);
  const bar = useItemBar(kind, position, 64);
  // The colour dialog closes itself on a press outside it.
  useCloseOnOutsidePress(bar.barRef, panel !== null && panel !== 'colour', () => setPanel(null));
  const colourButton = useRef<HTMLButtonElement | null>(null);
  const [dialogAt, setDialogAt] = useState<{ x: number; y: number } | null>(null);
  const pressOnColour = useRef(false);
  const closedByThatPress = useRef(false);
  const slidOpacity = useRef(false);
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
  const whiteboard = kind === 'whiteboard';
  const button = whiteboard ? 36 : 28;
  const toggle = (p: Panel) => setPanel((cur) => (cur === p ? null : p));
  // Each choice applies to the arrow and becomes the default for the next one.
  const apply = (
    patch: {
      headType?: ArrowHeadType;
      style?: LineStyle;
      width?: number;
      color?: string;
      opacity?: number;
      gradient?: undefined;
    },
    recording: 'record' | 'skip' = 'record',
  ) => {
    store.updateArrowStroke(arrow.id, patch, recording);
    store.updateArrowDefaults(patch);
  };
  return inBody(
    <div
      ref={bar.ref}
      role="toolbar"
      aria-label="Arrow options"
      style={{ ...BAR_STYLE, ...bar.style }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {!whiteboard && <BarGrip grip={bar.grip} width={24} dots={theme.color.faint} cursor="move" />}
      <BarButton
        label="Swap arrow sides"
        size={button}
        onClick={() => store.updateArrowStroke(arrow.id, swappedArrowSides(arrow), 'record')}
      >
        <ArrowLeftRight size={18} />
      </BarButton>
      <BarButton label="Arrow head" size={button} onClick={() => toggle('head')}>
        <HeadIcon head={arrow.headType} />
      </BarButton>
      <Divider />
      <BarButton
        ref={colourButton}
        label="Color"
        size={button}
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
          style={{
            width: 22,
            height: 22,
            borderRadius: '50%',
            background: arrow.color,
            opacity: (arrow.opacity ?? 100) / 100,
            border: '1px solid #E9E9E9',
            boxSizing: 'border-box',
          }}
        />
      </BarButton>
      <BarButton label="Line style" size={button} onClick={() => toggle('style')}>
        <span style={{ width: 20, borderTop: `2px ${arrow.style} currentColor` }} />
      </BarButton>
      <BarButton label="Thickness" size={button} onClick={() => toggle('thickness')}>
        <span style={{ width: 20, height: Math.min(arrow.width, 8), background: 'currentColor', borderRadius: 2 }} />
      </BarButton>
      <Divider />
      <DeleteBarButton size={button} remove={() => store.deleteArrowStroke(arrow.id)} onDelete={onDelete} />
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
                gap: 8,
                padding: '0 8px',
                borderRadius: theme.radius.small,
                cursor: 'pointer',
                background: arrow.headType === h.value ? theme.color.surface : 'transparent',
                fontSize: theme.font.body,
              }}
            >
              <HeadIcon head={h.value} />
              {h.label}
            </div>
          ))}
        </div>
      )}
      {panel === 'colour' && (
        <SwatchColorDialog
          isOpen
          initialColor={colourText(arrow.color, arrow.opacity ?? 100)}
          onColorChange={(text, source) => {
            // An opacity drag reports every move; it becomes one undo step when the dialog closes.
            const sliding = source === 'opacity';
            apply({ ...parseColourText(text), gradient: undefined }, sliding ? 'skip' : 'record');
            slidOpacity.current = sliding;
          }}
          onClose={() => {
            if (slidOpacity.current) store.saveSnapshot();
            slidOpacity.current = false;
            closedByThatPress.current = pressOnColour.current;
            setPanel(null);
          }}
          preferredSide="bottom"
          preferredAlign="start"
          {...(whiteboard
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
        <label style={{ ...PANEL_STYLE, width: 176, display: 'grid', fontSize: theme.font.small }}>
          <span>
            Thickness <b>{arrow.width}</b>
          </span>
          <HistorySlider
            label="Thickness"
            min={THICKNESS_RANGE[0]}
            max={THICKNESS_RANGE[1]}
            value={arrow.width}
            onSlide={(width) => apply({ width }, 'skip')}
            onCommit={() => store.saveSnapshot()}
          />
        </label>
      )}
    </div>,
  );
}
