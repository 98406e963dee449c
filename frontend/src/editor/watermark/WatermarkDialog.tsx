// The watermark customisation dialog of either copy: every control edits a working record, and
// only "Apply" stores it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { NumericControl } from './dialog/NumericControl';
import { drawWatermarkPreview, PREVIEW_HEIGHT, PREVIEW_WIDTH } from './dialog/preview';
import { WatermarkColorPopover } from './dialog/WatermarkColorPopover';
import { WATERMARK_FONTS, WATERMARK_RANGES, WATERMARK_TEXT_MAX_LENGTH, type WatermarkSettings } from './settings';
import { defaultsOf, useWatermarkCopy, type WatermarkValue, type WatermarkVariant } from './WatermarkProvider';
import { theme } from '../../theme/tokens';

const TEAL = theme.color.accent;

export interface WatermarkDialogProps {
  variant?: WatermarkVariant;
  /**
   * After "Apply" stored the settings: the capture flow marks its screenshot as watermarked
   * (editor) or bakes the pattern into it (whiteboard).
   */
  onApplied?: (settings: WatermarkSettings) => void;
}

export function WatermarkDialog({ variant = 'editor', onApplied }: WatermarkDialogProps) {
  const copy = useWatermarkCopy(variant);
  if (!copy.isDialogOpen) return null;
  return <OpenDialog variant={variant} onApplied={onApplied} copy={copy} />;
}

function OpenDialog({
  variant,
  onApplied,
  copy,
}: Required<Pick<WatermarkDialogProps, 'variant'>> & WatermarkDialogProps & { copy: WatermarkValue }) {
  const [work, setWork] = useState<WatermarkSettings>(() => ({ ...copy.settings }));
  const [fontsOpen, setFontsOpen] = useState(false);
  const [colorAt, setColorAt] = useState<{ x: number; y: number } | null>(null);
  const preview = useRef<HTMLCanvasElement>(null);
  const fontList = useRef<HTMLDivElement>(null);
  const edit = useCallback((partial: Partial<WatermarkSettings>) => setWork((w) => ({ ...w, ...partial })), []);
  const { closeDialog } = copy;

  useEffect(() => {
    const ctx = preview.current?.getContext('2d');
    if (ctx) drawWatermarkPreview(ctx, PREVIEW_WIDTH, PREVIEW_HEIGHT, work);
  }, [work]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeDialog();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [closeDialog]);

  useEffect(() => {
    if (!fontsOpen) return;
    const onPress = (e: MouseEvent) => {
      if (fontList.current && !fontList.current.contains(e.target as Node)) setFontsOpen(false);
    };
    window.addEventListener('mousedown', onPress, true);
    return () => window.removeEventListener('mousedown', onPress, true);
  }, [fontsOpen]);

  const apply = () => {
    const stored = { ...work, whiteboardEnabled: true };
    copy.updateSettings(stored);
    copy.closeDialog();
    onApplied?.(stored);
  };

  const r = WATERMARK_RANGES;
  return (
    <>
      <div onClick={closeDialog} style={{ position: 'fixed', inset: 0, background: 'rgba(0,0,0,0.3)', zIndex: 9998 }} />
      <div
        role="dialog"
        aria-label="Watermark Customization"
        style={{
          position: 'fixed',
          left: '50%',
          top: '50%',
          transform: 'translate(-50%, -50%)',
          width: 'min(1000px, 95vw)',
          height: 'min(700px, 95vh)',
          borderRadius: 24,
          background: theme.color.white,
          zIndex: 9999,
          display: 'flex',
          overflow: 'hidden',
          fontFamily: 'Inter, sans-serif',
        }}
      >
        <div
          style={{
            flex: 1,
            display: 'flex',
            flexDirection: 'column',
            padding: 24,
            gap: 16,
            overflowY: 'auto',
            boxSizing: 'border-box',
          }}
        >
          <div style={{ fontSize: 18, fontWeight: 600 }}>Watermark Customization</div>
          <label style={FIELD}>
            <span style={LABEL}>Watermark text</span>
            <input
              value={work.text}
              placeholder="Enter watermark text"
              maxLength={WATERMARK_TEXT_MAX_LENGTH}
              onChange={(e) => edit({ text: e.target.value.slice(0, WATERMARK_TEXT_MAX_LENGTH) })}
              style={INPUT}
            />
            <span style={{ fontSize: theme.font.small, color: theme.color.muted, alignSelf: 'flex-end' }}>
              {work.text.length} / {WATERMARK_TEXT_MAX_LENGTH} characters
            </span>
          </label>
          <div style={ROW}>
            <div ref={fontList} style={{ ...FIELD, position: 'relative' }}>
              <span style={LABEL}>Font</span>
              <button
                type="button"
                onClick={() => setFontsOpen((o) => !o)}
                style={{ ...INPUT, textAlign: 'left', fontFamily: work.font, cursor: 'pointer' }}
              >
                {work.font}
              </button>
              {fontsOpen && (
                <div
                  role="listbox"
                  style={{
                    position: 'absolute',
                    top: '100%',
                    left: 0,
                    right: 0,
                    background: theme.color.white,
                    borderRadius: theme.radius.card,
                    boxShadow: '0 8px 24px rgba(0,0,0,0.15)',
                    zIndex: 1,
                    padding: 4,
                  }}
                >
                  {WATERMARK_FONTS.map((font) => (
                    <div
                      key={font}
                      role="option"
                      aria-selected={font === work.font}
                      onClick={() => {
                        edit({ font });
                        setFontsOpen(false);
                      }}
                      style={{
                        padding: '6px 10px',
                        borderRadius: theme.radius.medium,
                        cursor: 'pointer',
                        fontFamily: font,
                        background: font === work.font ? theme.color.line : 'transparent',
                      }}
                    >
                      {font}
                    </div>
                  ))}
                </div>
              )}
            </div>
            <div style={FIELD}>
              <span style={LABEL}>Color</span>
              <div style={{ display: 'flex', gap: 8 }}>
                <input
                  value={work.color}
                  placeholder="#00A3FF"
                  onChange={(e) => edit({ color: e.target.value })}
                  style={{ ...INPUT, flex: 1 }}
                />
                <button
                  type="button"
                  title="Pick color"
                  aria-label="Pick color"
                  onClick={(e) => {
                    const box = e.currentTarget.getBoundingClientRect();
                    setColorAt((at) => (at ? null : { x: box.left, y: box.bottom + 6 }));
                  }}
                  style={{
                    width: 36,
                    height: 36,
                    borderRadius: theme.radius.medium,
                    border: `1px solid ${theme.color.line}`,
                    background: work.color,
                    cursor: 'pointer',
                  }}
                />
              </div>
            </div>
          </div>
          <div style={ROW}>
            <NumericControl label="Size" unit="px" {...r.size} value={work.size} onChange={(size) => edit({ size })} />
            <NumericControl
              label="Rotation"
              unit="°"
              {...r.rotation}
              value={work.rotation}
              onChange={(rotation) => edit({ rotation })}
            />
          </div>
          <div style={ROW}>
            <NumericControl
              label="Horizontal Spacing"
              unit="px"
              {...r.horizontalSpacing}
              value={work.horizontalSpacing}
              onChange={(horizontalSpacing) => edit({ horizontalSpacing })}
            />
            <NumericControl
              label="Vertical Spacing"
              unit="px"
              {...r.verticalSpacing}
              value={work.verticalSpacing}
              onChange={(verticalSpacing) => edit({ verticalSpacing })}
            />
          </div>
          <NumericControl
            label="Opacity"
            unit="%"
            min={5}
            max={100}
            value={work.opacity}
            onChange={(opacity) => edit({ opacity })}
          />
          <label
            style={{
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'space-between',
              gap: 12,
              cursor: 'pointer',
            }}
          >
            <span>
              <span style={{ display: 'block', fontSize: theme.font.large, fontWeight: 500 }}>
                Auto-apply after capture
              </span>
              <span style={{ display: 'block', fontSize: theme.font.small, color: theme.color.muted }}>
                Automatically add watermark to new screenshots
              </span>
            </span>
            <input
              type="checkbox"
              role="switch"
              checked={work.enabled}
              onChange={(e) => edit({ enabled: e.target.checked })}
              style={{ accentColor: TEAL, width: 36, height: 20 }}
            />
          </label>
          <div style={{ display: 'flex', gap: 12, marginTop: 'auto' }}>
            <button
              type="button"
              onClick={apply}
              style={{ ...BUTTON, background: TEAL, color: theme.color.white, border: 'none' }}
            >
              Apply
            </button>
            <button
              type="button"
              onClick={() => setWork({ ...defaultsOf(variant) })}
              style={{
                ...BUTTON,
                background: theme.color.white,
                color: theme.color.ink,
                border: `1px solid ${theme.color.line}`,
              }}
            >
              Use default
            </button>
          </div>
        </div>
        <div style={{ flex: 1, position: 'relative', background: theme.color.well }}>
          <canvas
            ref={preview}
            width={PREVIEW_WIDTH}
            height={PREVIEW_HEIGHT}
            style={{ width: '100%', height: '100%', display: 'block', objectFit: 'cover' }}
          />
          <button
            type="button"
            title="Close"
            aria-label="Close"
            onClick={closeDialog}
            style={{
              position: 'absolute',
              top: 16,
              right: 16,
              width: 36,
              height: 36,
              borderRadius: 18,
              border: 'none',
              background: theme.color.white,
              cursor: 'pointer',
              fontSize: 16,
            }}
          >
            ×
          </button>
        </div>
      </div>
      {colorAt && (
        <WatermarkColorPopover
          at={colorAt}
          color={work.color}
          opacity={work.opacity}
          onColor={(color) => edit({ color })}
          onOpacity={(opacity) => edit({ opacity })}
          onClose={() => setColorAt(null)}
        />
      )}
    </>
  );
}

const FIELD = { display: 'flex', flexDirection: 'column', gap: 6, flex: 1, minWidth: 0 } as const;
const LABEL = { fontSize: theme.font.body, color: theme.color.label } as const;
const ROW = { display: 'flex', gap: 16 } as const;
const INPUT = {
  height: 36,
  borderRadius: theme.radius.medium,
  border: `1px solid ${theme.color.line}`,
  padding: '0 10px',
  fontSize: theme.font.large,
  boxSizing: 'border-box',
  background: theme.color.white,
} as const;
const BUTTON = {
  height: 40,
  padding: '0 20px',
  borderRadius: theme.radius.card,
  fontSize: theme.font.large,
  fontWeight: 500,
  cursor: 'pointer',
} as const;
