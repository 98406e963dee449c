// Which port side each arrow key points at, for Alt+Arrow on a hovered port.
export const PORT_BY_ARROW: Readonly<Record<string, string>> = {
  ArrowUp: 'n',
  ArrowDown: 's',
  ArrowLeft: 'w',
  ArrowRight: 'e',
};
