// The launcher's button icons: outlines in one stroke style, drawn white on an active button.
import type { ReactNode } from 'react';
import { theme } from '../../theme/tokens';

export const ICON_STROKE = theme.color.label;
export const ICON_STROKE_WIDTH = 1.46667;

function Outline({
  width,
  height,
  color,
  children,
}: {
  width: number;
  height: number;
  color: string;
  children: ReactNode;
}) {
  return (
    <svg
      width={width}
      height={height}
      viewBox={`0 0 ${width} ${height}`}
      fill="none"
      stroke={color}
      strokeWidth={ICON_STROKE_WIDTH}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export type IconProps = { color?: string };

export const MonitorIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={20} height={19} color={color}>
    <rect x="1" y="1" width="18" height="12.5" rx="2" />
    <path d="M10 13.5V17.5M6 17.8h8" />
  </Outline>
);

export const RectangleIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={19} height={19} color={color}>
    <path d="M1 5V1h4M14 1h4v4M18 14v4h-4M5 18H1v-4" />
    <path d="M8.2 1h2.6M8.2 18h2.6M1 8.2v2.6M18 8.2v2.6" />
  </Outline>
);

export const WhiteboardIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={20} height={20} color={color}>
    <rect x="1" y="1.5" width="18" height="12" rx="1.5" />
    <path d="M10 13.5v3M6 19l4-2.5 4 2.5M5 9.5l3-3 2.5 2 4-4" />
  </Outline>
);

export const ScrollCaptureIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={18} height={20} color={color}>
    <rect x="1" y="1" width="16" height="18" rx="2" />
    <path d="M5 5h8M5 8h8M9 10.5v6M6.5 14l2.5 2.5 2.5-2.5" />
  </Outline>
);

export const GifIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={17} height={20} color={color}>
    <path d="M11 1H3a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V6z" />
    <path d="M11 1v5h5" />
    <path d="M5.6 11.2H4.2v3.2h1.6v-1.4M8 11.2v3.2M10.4 14.4v-3.2h1.8M10.4 12.8h1.4" strokeWidth={1.1} />
  </Outline>
);

export const VideoIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={20} height={15} color={color}>
    <rect x="1" y="1.5" width="12.5" height="12" rx="2" />
    <path d="M13.5 6l5.5-3.2v9.4L13.5 9" />
  </Outline>
);

export const MicrophoneIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={18} height={20} color={color}>
    <rect x="5.5" y="1" width="7" height="11.5" rx="3.5" />
    <path d="M2 9.5a7 7 0 0 0 14 0M9 16.5V19" />
  </Outline>
);

export const EyedropperIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={20} height={20} color={color}>
    <path d="M12.5 4.5l3-3a2.1 2.1 0 0 1 3 3l-3 3M11 3l6 6M14 7.5L5 16.5 2 18l1.5-3L12.5 6" />
  </Outline>
);

export const UploadIcon = ({ color = ICON_STROKE }: IconProps) => (
  <Outline width={18} height={18} color={color}>
    <path d="M1 11v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4M9 12V1.5M5 5.5l4-4 4 4" />
  </Outline>
);

export const CloseIcon = () => (
  <svg
    width={13}
    height={13}
    viewBox="0 0 13 13"
    fill="none"
    stroke={theme.color.white}
    strokeWidth={1.83333}
    strokeLinecap="round"
    aria-hidden="true"
  >
    <path d="M1.5 1.5l10 10M11.5 1.5l-10 10" />
  </svg>
);
