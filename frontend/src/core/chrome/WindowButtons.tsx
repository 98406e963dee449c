// The three window buttons of a title bar, drawn by the bar's own button.
import { Maximize2, Minus, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { call } from '../commands';

type WindowButton = (label: string, onClick: () => void, icon: ReactNode) => ReactNode;

const runLogged = (action: () => Promise<unknown>) => () => void action().catch((e: unknown) => console.error(e));

/** Minimize, Maximize (which restores a maximised window) and Close, drawn by the bar's own button. */
export function WindowButtons({ button, iconSize }: { button: WindowButton; iconSize: number }) {
  return (
    <>
      {button(
        'Minimize',
        runLogged(() => call('plugin:window|minimize')),
        <Minus size={iconSize} />,
      )}
      {button(
        'Maximize',
        runLogged(async () =>
          (await call('plugin:window|is_maximized'))
            ? call('plugin:window|unmaximize')
            : call('plugin:window|maximize'),
        ),
        <Maximize2 size={16} />,
      )}
      {button(
        'Close',
        runLogged(() => call('plugin:window|close')),
        <X size={iconSize} />,
      )}
    </>
  );
}
