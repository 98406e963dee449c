// The frame every item option bar shares: white bar above the item, buttons with tooltips, and
// one sub-panel open at a time below it.
import { createPortal } from 'react-dom';
import type { CSSProperties, ReactNode, Ref } from 'react';
import type { LineStyle } from '../model';
import { LINE_STYLES } from './palettes';

export const BAR_STYLE: CSSProperties = {
  position: 'fixed',
  display: 'flex',
  alignItems: 'center',
  gap: 2,
  padding: 4,
  background: '#FFFFFF',
  border: '1px solid #EDEDED',
  borderRadius: 12,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  zIndex: 10200,
  transform: 'translateX(-50%)',
};

export const PANEL_STYLE: CSSProperties = {
  position: 'absolute',
  top: '100%',
  left: 0,
  marginTop: 8,
  padding: 8,
  background: '#FFFFFF',
  border: '1px solid #EDEDED',
  borderRadius: 12,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  zIndex: 10300,
};

/** Whiteboard bars sit centred on the item, `rise` pixels above it and never above 8. */
export function barPosition(position: { x: number; y: number }, rise: number): { left: number; top: number } {
  return { left: position.x, top: Math.max(8, position.y - rise) };
}

export function BarButton({
  label,
  onClick,
  active,
  disabled,
  children,
  size = 36,
  activeColour = '#359E92',
  ref,
}: {
  label: string;
  onClick(): void;
  active?: boolean;
  disabled?: boolean;
  children: ReactNode;
  size?: number;
  activeColour?: string;
  ref?: Ref<HTMLButtonElement>;
}) {
  return (
    <button
      ref={ref}
      type="button"
      title={label}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      style={{
        width: size,
        height: size,
        display: 'grid',
        placeItems: 'center',
        border: 'none',
        borderRadius: 8,
        background: active ? activeColour : 'transparent',
        color: active ? '#FFFFFF' : '#1F1F20',
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? 'not-allowed' : 'pointer',
        padding: 0,
      }}
    >
      {children}
    </button>
  );
}

export const Divider = () => (
  <span style={{ width: 1, alignSelf: 'stretch', background: '#EDEDED', margin: '0 2px' }} />
);

export function Swatch({
  colour,
  selected,
  onPick,
  title,
  disabled,
}: {
  colour: string;
  selected: boolean;
  onPick(): void;
  title?: string;
  disabled?: boolean;
}) {
  const none = colour === 'transparent';
  return (
    <button
      type="button"
      title={title ?? colour}
      aria-label={title ?? colour}
      disabled={disabled}
      onClick={onPick}
      style={{
        width: 24,
        height: 24,
        borderRadius: 8,
        border: '1px solid #E9E9E9',
        background: none ? 'linear-gradient(135deg, #FFFFFF 46%, #E95E5E 46%, #E95E5E 54%, #FFFFFF 54%)' : colour,
        outline: selected ? '2px solid #359E92' : 'none',
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? 'not-allowed' : 'pointer',
        padding: 0,
      }}
    />
  );
}

/** Bars are rendered into the page body so no canvas container clips them. */
export const inBody = (node: ReactNode) => (typeof document === 'undefined' ? node : createPortal(node, document.body));

/** The row of line styles; a choice applies and closes the row. */
export function StyleRow({
  current,
  onPick,
  activeColour,
}: {
  current: string;
  onPick(style: LineStyle): void;
  activeColour?: string;
}) {
  return (
    <div style={{ ...PANEL_STYLE, display: 'flex', gap: 4 }}>
      {LINE_STYLES.map((st) => (
        <BarButton
          key={st.value}
          label={st.label}
          active={current === st.value}
          activeColour={activeColour}
          onClick={() => onPick(st.value)}
        >
          <span style={{ width: 20, borderTop: `2px ${st.value} currentColor` }} />
        </BarButton>
      ))}
    </div>
  );
}
