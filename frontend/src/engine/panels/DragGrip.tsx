import { useState, type CSSProperties } from 'react';
import type { GripHandlers } from './useDragGrip';
import { theme } from '../../theme/tokens';

const GRIP_GREY = theme.color.faint;
const LINE = `1px solid ${theme.color.line}`;
const HOVER_BACKGROUND = theme.color.surface;
const RAIL_WIDTH = 24;
const BAR_HEIGHT = 22;

export interface DragGripProps {
  handlers: GripHandlers;
  variant?: 'bar' | 'rail';
  style?: CSSProperties;
  title?: string;
}

/** Six dots in two columns: the grip's icon. */
function GripDots({ turned }: { turned: boolean }) {
  const dots = [];
  for (const cx of [2.5, 6.5])
    for (const cy of [2.5, 7.5, 12.5]) dots.push(<circle key={`${cx}-${cy}`} cx={cx} cy={cy} r={0.92} />);
  return (
    <svg
      width={9}
      height={15}
      viewBox="0 0 9 15"
      fill="none"
      stroke={GRIP_GREY}
      strokeWidth={1.5}
      strokeLinecap="round"
      style={turned ? { transform: 'rotate(90deg)' } : undefined}
      aria-hidden
    >
      {dots}
    </svg>
  );
}

/** The handle by which a floating panel is dragged. */
export function DragGrip({ handlers, variant = 'bar', style, title = 'Drag to move' }: DragGripProps) {
  const [hover, setHover] = useState(false);
  const shape: CSSProperties =
    variant === 'rail'
      ? { width: RAIL_WIDTH, alignSelf: 'stretch', borderRight: LINE }
      : { height: BAR_HEIGHT, width: '100%', borderBottom: LINE };
  return (
    <div
      {...handlers}
      title={title}
      onPointerEnter={() => setHover(true)}
      onPointerLeave={() => setHover(false)}
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexShrink: 0,
        cursor: 'move',
        touchAction: 'none',
        background: hover ? HOVER_BACKGROUND : undefined,
        ...shape,
        ...style,
      }}
    >
      <GripDots turned={variant === 'bar'} />
    </div>
  );
}
