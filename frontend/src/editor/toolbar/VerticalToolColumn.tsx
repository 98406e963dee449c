// The tool bar's place while a recording is annotated: a column at the window's left edge between
// the title bar and the timeline. A press on the column outside its controls grabs it; once moved
// it stays where it was left and is only as tall as its content.
import { useRef, useState, type ReactNode } from 'react';

const TOP = 60;
/** The annotation timeline's height, kept free under the column. */
const TIMELINE = 112;
const WIDTH = 56;

const isControl = (target: EventTarget | null) =>
  target instanceof Element && target.closest('button, input, select, textarea, [role="slider"]') !== null;

export function VerticalToolColumn({ children }: { children?: ReactNode }) {
  const [at, setAt] = useState<{ left: number; top: number } | null>(null);
  const grab = useRef<{ dx: number; dy: number; id: number } | null>(null);
  const column = useRef<HTMLDivElement>(null);
  return (
    <div
      ref={column}
      data-testid="vertical-tool-column"
      data-no-drag
      onPointerDown={(e) => {
        if (e.button !== 0 || isControl(e.target) || !column.current) return;
        const r = column.current.getBoundingClientRect();
        grab.current = { dx: e.clientX - r.left, dy: e.clientY - r.top, id: e.pointerId };
        column.current.setPointerCapture(e.pointerId);
        e.preventDefault();
      }}
      onPointerMove={(e) => {
        const g = grab.current;
        if (!g || g.id !== e.pointerId) return;
        setAt({ left: e.clientX - g.dx, top: e.clientY - g.dy });
      }}
      onPointerUp={(e) => {
        if (grab.current?.id !== e.pointerId) return;
        grab.current = null;
        column.current?.releasePointerCapture(e.pointerId);
      }}
      style={{
        position: 'fixed',
        left: at ? at.left : 0,
        top: at ? at.top : TOP,
        ...(at ? {} : { bottom: TIMELINE }),
        width: WIDTH,
        boxSizing: 'border-box',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        padding: '8px 0',
        overflowY: 'auto',
        background: 'rgba(238, 238, 244, 0.94)',
        borderRight: '1px solid #E3E3E5',
        cursor: 'grab',
        zIndex: 20,
        touchAction: 'none',
      }}
    >
      {children}
    </div>
  );
}
