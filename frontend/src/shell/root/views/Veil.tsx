import { theme } from '../../../theme/tokens';
/** Hides the window's intermediate sizes and contents while a mode switch rearranges it. */
export function Veil({ raised }: { raised: boolean }) {
  return (
    <div
      aria-hidden="true"
      style={{
        position: 'fixed',
        inset: 0,
        background: theme.color.panel,
        zIndex: 9999,
        opacity: raised ? 1 : 0,
        transition: 'opacity 200ms ease-out',
        pointerEvents: raised ? 'auto' : 'none',
      }}
    />
  );
}
