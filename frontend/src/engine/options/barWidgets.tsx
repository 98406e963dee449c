// What item option bars are made of: the white bar and its sub-panels, the grip, buttons with
// tooltips, swatches, sliders whose drag is one undo step, and the rows of line styles and brand
// colours. Where a bar stands is in barPlacement.
import { Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode, type Ref } from 'react';
import type { LineStyle } from '../model';
import type { ItemBar } from './barPlacement';
import { LINE_STYLES } from './palettes';
import { theme } from '../../theme/tokens';

export const BAR_STYLE: CSSProperties = {
  position: 'fixed',
  display: 'flex',
  alignItems: 'center',
  gap: 2,
  padding: 4,
  background: '#FFFFFF',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.card,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  zIndex: 10200,
  fontFamily: 'Inter, sans-serif',
  color: theme.color.ink,
};

export const PANEL_STYLE: CSSProperties = {
  position: 'absolute',
  top: '100%',
  left: 0,
  marginTop: 8,
  padding: 8,
  background: '#FFFFFF',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.card,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  zIndex: 10300,
  boxSizing: 'border-box',
};

/** A sub-panel opened above the bar instead of below it. */
export const ABOVE: CSSProperties = { top: 'auto', bottom: '100%', marginTop: 0, marginBottom: 8 };

/** The grip at a bar's left end. */
export function BarGrip({
  grip,
  width,
  background,
  dots,
  cursor,
}: {
  grip: ItemBar['grip'];
  width: number;
  background?: string;
  dots: string;
  cursor: 'grab' | 'move';
}) {
  return (
    <div
      {...grip}
      title="Drag to move"
      data-bar-grip
      style={{
        width,
        alignSelf: 'stretch',
        display: 'grid',
        placeItems: 'center',
        borderRadius: theme.radius.medium,
        background,
        cursor,
        touchAction: 'none',
        flexShrink: 0,
      }}
    >
      <svg width={9} height={15} viewBox="0 0 9 15" fill={dots} aria-hidden>
        {[2.5, 6.5].flatMap((cx) =>
          [2.5, 7.5, 12.5].map((cy) => <circle key={`${cx}-${cy}`} cx={cx} cy={cy} r={1.2} />),
        )}
      </svg>
    </div>
  );
}

export function BarButton({
  label,
  name,
  onClick,
  active,
  disabled,
  children,
  size = 36,
  height,
  activeColour = theme.color.accent,
  ref,
}: {
  /** The tooltip. */
  label: string;
  /** The accessible name, when it differs from the tooltip. */
  name?: string;
  onClick?(): void;
  active?: boolean;
  disabled?: boolean;
  children: ReactNode;
  size?: number;
  height?: number;
  activeColour?: string;
  ref?: Ref<HTMLButtonElement>;
}) {
  const [hover, setHover] = useState(false);
  return (
    <button
      ref={ref}
      type="button"
      title={label}
      aria-label={name ?? label}
      disabled={disabled}
      onClick={onClick}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        width: size,
        height: height ?? size,
        flexShrink: 0,
        display: 'grid',
        placeItems: 'center',
        border: 'none',
        borderRadius: theme.radius.medium,
        background: active ? activeColour : hover && !disabled ? theme.color.surface : 'transparent',
        color: active ? '#FFFFFF' : theme.color.ink,
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? 'not-allowed' : 'pointer',
        padding: 0,
      }}
    >
      {children}
    </button>
  );
}

/** The bar's last button: deletes its item (the caller's `remove`), then tells the host. */
export function DeleteBarButton({ size, remove, onDelete }: { size?: number; remove(): void; onDelete?(): void }) {
  return (
    <BarButton
      label="Delete"
      size={size}
      onClick={() => {
        remove();
        onDelete?.();
      }}
    >
      <Trash2 size={18} />
    </BarButton>
  );
}

export const Divider = () => (
  <span style={{ width: 1, alignSelf: 'stretch', background: theme.color.line, margin: '0 2px' }} />
);

/** White with a red diagonal: the look of "no colour". */
export const NO_COLOUR_BACKGROUND = 'linear-gradient(135deg, #FFFFFF 46%, #E95E5E 46%, #E95E5E 54%, #FFFFFF 54%)';

/** A colour at `alpha` laid over the 8 px checkerboard that shows through translucent colours. */
export function translucentBackground(colour: string, alpha: number): string {
  const hex = colour.replace(/^#/, '');
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) || 0);
  const tint = `rgba(${r}, ${g}, ${b}, ${alpha})`;
  return `linear-gradient(${tint}, ${tint}), repeating-conic-gradient(#E5E7EB 0% 25%, #FFFFFF 0% 50%) 0 0 / 8px 8px`;
}

export function Swatch({
  colour,
  selected,
  onPick,
  title,
  disabled,
  size = 24,
  radius = 8,
  border,
}: {
  colour: string;
  selected: boolean;
  onPick?(): void;
  title?: string;
  disabled?: boolean;
  size?: number;
  radius?: number | string;
  border?: string;
}) {
  const none = colour === 'transparent';
  return (
    <button
      type="button"
      title={title ?? colour}
      aria-label={title ?? colour}
      aria-pressed={selected}
      disabled={disabled}
      onClick={onPick}
      style={{
        width: size,
        height: size,
        boxSizing: 'border-box',
        display: 'grid',
        placeItems: 'center',
        borderRadius: radius,
        border: border ? `${none || colour === '#FFFFFF' ? 1 : 1.5}px solid ${border}` : 'none',
        background: none ? NO_COLOUR_BACKGROUND : colour,
        // "No colour" has nothing to carry a check, so it is ringed instead.
        outline: selected && none ? `2px solid ${theme.color.accent}` : 'none',
        outlineOffset: 1,
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? 'not-allowed' : 'pointer',
        padding: 0,
        color: '#FFFFFF',
        fontSize: theme.font.small,
        lineHeight: 1,
        textShadow: '0 0 2px rgba(0, 0, 0, 0.35)',
      }}
    >
      {selected && !none ? '✓' : null}
    </button>
  );
}

/**
 * A range slider whose drag is one undo step: each move updates without history and the release
 * (the native "change", which also ends each key step) records the step. A step per move would
 * flood the history and push older steps out of it.
 */
export function HistorySlider({
  label,
  min,
  max,
  value,
  onSlide,
  onCommit,
  width,
}: {
  label: string;
  min: number;
  max: number;
  value: number;
  onSlide(value: number): void;
  onCommit(): void;
  /** The track's width in pixels; the browser's own when left out. */
  width?: number;
}) {
  const ref = useRef<HTMLInputElement | null>(null);
  const commitRef = useRef(onCommit);
  commitRef.current = onCommit;
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const commit = () => commitRef.current();
    el.addEventListener('change', commit);
    return () => el.removeEventListener('change', commit);
  }, []);
  return (
    <input
      ref={ref}
      type="range"
      aria-label={label}
      min={min}
      max={max}
      value={value}
      onChange={(e) => onSlide(Number(e.target.value))}
      style={width === undefined ? undefined : { width }}
    />
  );
}

/** The row of line styles; a choice applies and closes the row. */
export function StyleRow({
  current,
  onPick,
  activeColour,
  size = 36,
  height,
}: {
  current: string;
  onPick(style: LineStyle): void;
  activeColour?: string;
  size?: number;
  height?: number;
}) {
  return (
    <div style={{ ...PANEL_STYLE, display: 'flex', gap: 4 }}>
      {LINE_STYLES.map((st) => (
        <BarButton
          key={st.value}
          label={st.label}
          active={current === st.value}
          activeColour={activeColour}
          size={size}
          height={height}
          onClick={() => onPick(st.value)}
        >
          <span style={{ width: 20, borderTop: `2px ${st.value} currentColor` }} />
        </BarButton>
      ))}
    </div>
  );
}

/** "Brand color", its add button (the brand colours are fixed, so it has no action), and the brand colours. */
export function BrandRow({
  colours,
  current,
  onPick,
  addLabel,
  size = 24,
  radius = 8,
}: {
  colours: readonly string[];
  current: string;
  onPick(colour: string): void;
  addLabel: string;
  size?: number;
  radius?: number | string;
}) {
  return (
    <div style={{ display: 'grid', gap: 6, fontSize: theme.font.small }}>
      <span>Brand color</span>
      <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
        <button
          type="button"
          title={addLabel}
          aria-label={addLabel}
          style={{
            width: size,
            height: size,
            borderRadius: radius,
            border: `1px dashed ${theme.color.faint}`,
            background: '#FFFFFF',
            cursor: 'pointer',
            padding: 0,
          }}
        >
          +
        </button>
        {colours.map((c) => (
          <Swatch
            key={c}
            colour={c}
            title={`Brand color ${c}`}
            size={size}
            radius={radius}
            selected={c.toUpperCase() === current.toUpperCase()}
            onPick={() => onPick(c)}
          />
        ))}
      </div>
    </div>
  );
}
