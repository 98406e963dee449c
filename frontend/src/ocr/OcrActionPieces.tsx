// The provider's own pieces over the page: the "Copy text" button by the picked line, the text
// menu, and the short toast after a copy.
import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { useOcr } from './ocrContext';
import { theme } from '../theme/tokens';

const TEXT_MENU_ATTRIBUTE = 'data-ocr-text-menu';
const PREVIEW_LIMIT = 80;
const PREVIEW_KEEP = 77;

function textPreview(text: string): string {
  return text.length > PREVIEW_LIMIT ? `${text.slice(0, PREVIEW_KEEP)}…` : text;
}

const menuItemStyle: React.CSSProperties = {
  display: 'block',
  width: '100%',
  textAlign: 'left',
  padding: '6px 10px',
  border: 'none',
  borderRadius: theme.radius.small,
  background: 'transparent',
  font: '500 13px Inter, system-ui, sans-serif',
  color: theme.color.ink,
  cursor: 'pointer',
};

function MenuItem({ label, onPick }: { label: string; onPick(): void }) {
  return (
    <button
      type="button"
      data-ocr-text-menu=""
      style={menuItemStyle}
      onMouseEnter={(e) => (e.currentTarget.style.background = 'rgba(40, 151, 220, 0.1)')}
      onMouseLeave={(e) => (e.currentTarget.style.background = 'transparent')}
      onClick={onPick}
    >
      {label}
    </button>
  );
}

export function OcrActionPieces() {
  const ocr = useOcr();
  const { selectedRegion, textMenu, actionAnchor, toast, closeTextMenu } = ocr;
  const menuOpen = selectedRegion !== null && textMenu !== null;

  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (e: PointerEvent) => {
      if (!(e.target instanceof Element) || !e.target.closest(`[${TEXT_MENU_ATTRIBUTE}]`)) closeTextMenu();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeTextMenu();
    };
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [menuOpen, closeTextMenu]);

  if (typeof document === 'undefined') return null;
  const preview = selectedRegion ? textPreview(selectedRegion.text ?? '') : '';
  return createPortal(
    <>
      {selectedRegion && actionAnchor && !textMenu && (
        <button
          type="button"
          data-ocr-copy-button=""
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            void ocr.copySelectedText();
          }}
          style={{
            position: 'fixed',
            left: actionAnchor.x,
            top: Math.max(8, actionAnchor.y - 40),
            transform: 'translateX(-50%)',
            zIndex: 2147483645,
            background: '#FFFFFF',
            color: '#0f5f94',
            font: '600 12px Inter, system-ui, sans-serif',
            border: '1px solid rgba(40, 151, 220, 0.45)',
            borderRadius: theme.radius.small,
            padding: '4px 10px',
            cursor: 'pointer',
            boxShadow: '0 2px 6px rgba(0, 0, 0, 0.12)',
          }}
        >
          Copy text
        </button>
      )}
      {menuOpen && (
        <div
          role="menu"
          data-ocr-text-menu=""
          onContextMenu={(e) => e.preventDefault()}
          style={{
            position: 'fixed',
            left: textMenu.x,
            top: textMenu.y,
            zIndex: 2147483646,
            minWidth: 180,
            maxWidth: 280,
            background: '#FFFFFF',
            borderRadius: theme.radius.medium,
            boxShadow: '0 10px 25px rgba(0, 0, 0, 0.15), 0 0 0 1px rgba(0, 0, 0, 0.05)',
            padding: 4,
          }}
        >
          {preview !== '' && (
            <div
              data-ocr-text-menu=""
              style={{
                padding: '4px 10px 6px',
                font: '400 11px Inter, system-ui, sans-serif',
                color: theme.color.secondaryText,
                overflow: 'hidden',
                textOverflow: 'ellipsis',
                whiteSpace: 'nowrap',
              }}
            >
              {preview}
            </div>
          )}
          <MenuItem label="Copy text" onPick={() => void ocr.copySelectedText()} />
          <MenuItem label="Copy all text" onPick={() => void ocr.copyAllText()} />
        </div>
      )}
      {toast !== null && (
        <div
          role="status"
          data-ocr-toast=""
          style={{
            position: 'fixed',
            left: '50%',
            bottom: 24,
            transform: 'translateX(-50%)',
            zIndex: 2147483647,
            background: 'rgba(17, 24, 39, 0.92)',
            color: '#FFFFFF',
            font: '500 13px Inter, system-ui, sans-serif',
            padding: '8px 14px',
            borderRadius: theme.radius.medium,
            pointerEvents: 'none',
          }}
        >
          {toast}
        </div>
      )}
    </>,
    document.body,
  );
}
