// The dark "Rotate" label over a hovered rotation icon; hidden while a rotation runs.
import type { SurfaceController } from '../controller';
import { theme } from '../../../theme/tokens';

export function RotateTooltip({ controller, rotating }: { controller: SurfaceController; rotating: boolean }) {
  const icon = controller.rotateIcon;
  if (!icon || rotating || controller.gesture.kind !== 'idle') return null;
  const at = controller.toScreen(icon);
  return (
    <div
      role="tooltip"
      style={{
        position: 'absolute',
        left: at.x,
        top: at.y - 18,
        transform: 'translate(-50%, -100%)',
        background: theme.color.ink,
        color: '#FFFFFF',
        fontSize: theme.font.small,
        fontWeight: 500,
        padding: '6px 10px',
        borderRadius: theme.radius.small,
        boxShadow: '0 6px 16px rgba(31, 31, 32, 0.18), 0 2px 4px rgba(31, 31, 32, 0.12)',
        pointerEvents: 'none',
        whiteSpace: 'nowrap',
        zIndex: 26,
      }}
    >
      Rotate
      <span
        style={{
          position: 'absolute',
          left: '50%',
          bottom: -5,
          transform: 'translateX(-50%)',
          borderLeft: '5px solid transparent',
          borderRight: '5px solid transparent',
          borderTop: `5px solid ${theme.color.ink}`,
        }}
      />
    </div>
  );
}
