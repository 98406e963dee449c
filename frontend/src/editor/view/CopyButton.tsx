// The one export action the editor view keeps until its title bar arrives: the annotated image,
// as the canvas shows it at the screenshot's own size, onto the clipboard.
import { useState } from 'react';
import { copyImageToClipboard } from '../export';
import { useCanvasExport } from './CanvasExportProvider';

export function CopyButton() {
  const exporter = useCanvasExport();
  const [state, setState] = useState<'idle' | 'done' | 'failed'>('idle');
  const copy = async () => {
    try {
      const dataUrl = exporter?.exportScreenshot('png');
      if (!dataUrl) throw new Error('Nothing to copy');
      await copyImageToClipboard(dataUrl);
      setState('done');
    } catch (e) {
      console.error('Copy failed:', e);
      setState('failed');
    }
  };
  return (
    <button
      type="button"
      data-no-drag
      data-testid="editor-copy"
      data-copied={state}
      onClick={() => void copy()}
      style={{
        height: 32,
        padding: '0 12px',
        borderRadius: 10,
        border: 'none',
        background: '#359E92',
        color: '#FFFFFF',
        font: '500 13px Inter, system-ui, sans-serif',
        cursor: 'pointer',
      }}
    >
      {state === 'done' ? 'Copied to the clipboard' : 'Copy'}
    </button>
  );
}
