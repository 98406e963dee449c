// The watermark's On and Off pair and its settings button, as a segment of a title bar.
import { Droplet, DropletOff, Stamp } from 'lucide-react';
import type { CSSProperties } from 'react';
import { theme } from '../../theme/tokens';
import type { BarButtonComponent } from './BarButton';

const UNSET_ICON = '#A0A0A7';

interface WatermarkToggleProps {
  Button: BarButtonComponent;
  on: boolean;
  /** Asked for the other state; the bar decides whether it may change. */
  onChange(on: boolean): void;
  onSettings(): void;
  settingsLabel: string;
  /** Accessible names where they differ from the labels. */
  ariaLabels?: { on?: string; off?: string; settings?: string };
  segment: CSSProperties;
  divider: CSSProperties;
}

export function WatermarkToggle({
  Button,
  on,
  onChange,
  onSettings,
  settingsLabel,
  ariaLabels,
  segment,
  divider,
}: WatermarkToggleProps) {
  return (
    <div style={segment}>
      <Button label="Watermark On" ariaLabel={ariaLabels?.on} pressed={on} onClick={() => onChange(true)}>
        <Droplet size={16} color={on ? theme.color.black : UNSET_ICON} />
      </Button>
      <Button label="Watermark Off" ariaLabel={ariaLabels?.off} pressed={!on} onClick={() => onChange(false)}>
        <DropletOff size={16} color={!on ? theme.color.black : UNSET_ICON} />
      </Button>
      <span style={divider} />
      <Button label={settingsLabel} ariaLabel={ariaLabels?.settings} onClick={onSettings}>
        <Stamp size={16} />
      </Button>
    </div>
  );
}
