// The colours and sizes of the app's own chrome (dialogs, launcher, settings, notices), written
// once. Colours a user picks or draws with are data and live with their palettes, not here.
export const theme = {
  color: {
    accent: '#359E92',
    accentHover: '#2D8A7F',
    accentPressed: '#2C8A7F',
    ink: '#1F1F20',
    muted: '#919191',
    faint: '#B3B3B3',
    line: '#EDEDED',
    surface: '#F4F4F4',
    surfaceHover: '#E5E5E5',
    /** The background of floating panels and bars. */
    panel: '#FDFDFD',
    /** Inset areas and grips inside a panel. */
    well: '#F6F6F6',
    /** Field labels. */
    label: '#555555',
    /** Secondary lines of text: hints, states, captions. */
    secondaryText: '#6B7280',
    white: '#FFFFFF',
    black: '#000000',
    danger: '#EF4444',
  },
  font: {
    small: 12,
    body: 13,
    large: 14,
    title: 15,
  },
  radius: {
    small: 6,
    medium: 8,
    large: 10,
    card: 12,
    pill: 999,
  },
} as const;
