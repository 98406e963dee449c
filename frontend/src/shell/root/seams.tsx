// Stand-ins for views and providers that other features build. Each is marked with the name of
// what replaces it; all keep the window usable (a way out, the settings) until then.
import { useEffect } from 'react';
import { theme } from '../../theme/tokens';

function useEscape(onEscape: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onEscape();
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onEscape]);
}

/** RECORDER SEAM: the recording feature's toolbars; finishing without a file returns to the launcher. */
export function RecorderToolbarSeam({ name, onFinish }: { name: string; onFinish(): void }) {
  useEscape(onFinish);
  return (
    <div
      data-no-drag
      style={{
        padding: '12px 20px',
        borderRadius: theme.radius.pill,
        background: '#FDFDFD',
        border: `1px solid ${theme.color.line}`,
        font: '500 13px Inter, system-ui, sans-serif',
      }}
    >
      {name}
    </div>
  );
}
