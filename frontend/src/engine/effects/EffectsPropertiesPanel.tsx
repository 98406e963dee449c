// The floating settings of the blur, pixelate and redact tools.
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import type { EffectType, RedactPattern } from '../model';
import { useDragGrip, useSmartPlacement, type AnchorRect } from '../panels';
import { useShapesOf } from '../store/ShapeContext';
import { useToolOf } from '../tools/ToolContext';
import {
  BRUSH_PRESETS,
  EFFECT_TYPES,
  REDACT_COLOURS,
  effectPanelValues,
  nearestBrushPreset,
  resetEffectValues,
  stepBrush,
  type EffectPanelValues,
} from './panelValues';
import { drawEffectRegion } from '../render/effects';
import { theme } from '../../theme/tokens';

export interface EffectsPropertiesPanelProps {
  onClose: () => void;
  getAnchorRect?: () => AnchorRect | null;
  initialPosition?: { x: number; y: number } | null;
  /** Whose store and tool it edits: the editor's (default) or the whiteboard's. */
  variant?: 'editor' | 'whiteboard';
}

/** Presses on the drawing keep the panel open: the user is drawing the effect it sets. */
const DRAWING_OF = {
  editor: '[data-testid="screenshot-canvas"]',
  whiteboard: '[data-testid="whiteboard-area"]',
} as const;

const OUTSIDE_PRESS_DELAY_MS = 100;
const PATTERNS: readonly { pattern: RedactPattern; label: string }[] = [
  { pattern: 'solid', label: 'Solid' },
  { pattern: 'lines', label: 'Lines' },
  { pattern: 'dots', label: 'Dots' },
];

const panelStyle: CSSProperties = {
  width: 248,
  background: '#FFFFFF',
  borderRadius: 16,
  border: `1px solid ${theme.color.line}`,
  boxShadow: '0px 10px 40px rgba(0,0,0,0.10), 0px 2px 8px rgba(0,0,0,0.04)',
  zIndex: 10500,
  fontFamily: 'Inter, sans-serif',
  fontSize: theme.font.small,
  color: theme.color.ink,
  animation: 'vantorel-effects-rise 160ms ease-out',
};

function fallbackAnchor(): AnchorRect {
  const el = document.querySelector('[title*="Effects"], [aria-label*="Effect"]');
  if (el) {
    const r = el.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }
  return { x: window.innerWidth / 2, y: window.innerHeight - 80, width: 0, height: 0 };
}

/** The sample drawn under the sliders: a gradient with words, blurred or pixelated live. */
function LivePreview({ type, amount }: { type: 'blur' | 'pixelate'; amount: number }) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  useEffect(() => {
    const ctx = ref.current?.getContext('2d');
    if (!ctx) return;
    const source = document.createElement('canvas');
    source.width = 208;
    source.height = 36;
    const s = source.getContext('2d') as CanvasRenderingContext2D;
    const g = s.createLinearGradient(0, 0, 208, 36);
    if (type === 'blur') {
      g.addColorStop(0, '#6366F1');
      g.addColorStop(0.5, '#EC4899');
      g.addColorStop(1, '#F59E0B');
    } else {
      g.addColorStop(0, '#A855F7');
      g.addColorStop(0.4, '#EC4899');
      g.addColorStop(1, '#F59E0B');
    }
    s.fillStyle = g;
    s.fillRect(0, 0, 208, 36);
    s.fillStyle = '#FFFFFF';
    s.font = 'bold 11px Inter, sans-serif';
    s.fillText('Hello', 8, 16);
    s.fillText('123', 8, 30);
    ctx.clearRect(0, 0, 208, 36);
    ctx.drawImage(source, 0, 0);
    // The engine's own effect, over the whole sample, shows exactly what a stroke will do.
    const points = [
      { x: 0, y: 18, pressure: 0.5, timestamp: 0 },
      { x: 208, y: 18, pressure: 0.5, timestamp: 0 },
    ];
    drawEffectRegion(
      ctx,
      {
        id: 'preview',
        zIndex: 0,
        type: 'effect',
        effectType: type,
        points,
        strokeWidth: 80,
        opacity: 100,
        blurRadius: type === 'blur' ? Math.max(0.5, amount * 0.5) : 10,
        pixelSize: type === 'pixelate' ? Math.max(1, Math.round(amount * 0.5)) : 10,
        redactColor: '#000000',
      },
      source,
      { scale: 1, offsetX: 0, offsetY: 0 },
    );
  }, [type, amount]);
  return (
    <div>
      <canvas ref={ref} width={208} height={36} style={{ width: 208, height: 36, borderRadius: theme.radius.medium }} />
      <div style={{ color: theme.color.muted }}>
        {type === 'blur' ? `Live preview — radius ${amount}px` : `Live preview — block ${amount}px`}
      </div>
    </div>
  );
}

export function EffectsPropertiesPanel({
  onClose,
  getAnchorRect,
  initialPosition,
  variant = 'editor',
}: EffectsPropertiesPanelProps) {
  const store = useShapesOf(variant);
  const tool = useToolOf(variant);
  const panelRef = useRef<HTMLDivElement | null>(null);
  const openedAt = useRef(performance.now());
  const [dropped, setDropped] = useState<{ x: number; y: number } | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const selected = store.getSelectedEffectRegion();
  const values = effectPanelValues(selected, store.effectDefaults);
  const accent = EFFECT_TYPES.find((t) => t.type === values.effectType)?.accent ?? '#3B82F6';

  const placement = useSmartPlacement({
    isOpen: true,
    getAnchorRect: () => {
      const at = dropped ?? initialPosition;
      if (at) return { x: at.x, y: at.y, width: 0, height: 0 };
      return getAnchorRect?.() ?? fallbackAnchor();
    },
    preferredSide: 'top',
    preferredAlign: 'center',
    gap: 14,
    margin: 12,
    followAnchor: false,
  });
  const grip = useDragGrip({ panelRef });

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      e.preventDefault();
      closeRef.current();
    };
    const onPress = (e: PointerEvent) => {
      if (performance.now() - openedAt.current < OUTSIDE_PRESS_DELAY_MS) return;
      const target = e.target as HTMLElement;
      if (panelRef.current?.contains(target)) return;
      if (target.closest?.(DRAWING_OF[variant])) return;
      closeRef.current();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, [variant]);

  const write = (patch: Partial<EffectPanelValues>) => {
    store.updateEffectDefaults(patch);
    if (selected) store.updateEffectRegion(selected.id, patch, 'record');
  };
  const chooseType = (type: EffectType) => {
    write({ effectType: type });
    tool.setSelectedTool(type);
  };

  const segment = (active: boolean, colour: string): CSSProperties => ({
    flex: 1,
    padding: '6px 0',
    border: 'none',
    borderRadius: theme.radius.medium,
    cursor: 'pointer',
    background: active ? colour : theme.color.surface,
    color: active ? '#FFFFFF' : theme.color.ink,
    fontWeight: 600,
  });
  const body = (
    <div
      ref={(el) => {
        panelRef.current = el;
        placement.floatingRef(el);
      }}
      data-testid="effects-panel"
      style={{
        ...panelStyle,
        ...grip.applyTo(placement.style),
        opacity: store.isDrawing ? 0 : 1,
        pointerEvents: store.isDrawing ? 'none' : 'auto',
      }}
    >
      <style>{'@keyframes vantorel-effects-rise{from{opacity:0;transform:translateY(6px) scale(0.97)}}'}</style>
      <div
        {...grip.gripHandlers}
        onPointerUp={(e) => {
          grip.gripHandlers.onPointerUp(e);
          const r = panelRef.current?.getBoundingClientRect();
          if (r) setDropped({ x: r.left + r.width / 2, y: r.bottom + 14 });
        }}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '10px 12px',
          cursor: 'grab',
          borderBottom: `1px solid ${theme.color.line}`,
        }}
      >
        <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true">
          <path d="M7 0 8.6 5.4 14 7 8.6 8.6 7 14 5.4 8.6 0 7 5.4 5.4z" fill={accent} />
        </svg>
        <strong style={{ flex: 1 }}>Effects</strong>
        {selected && (
          <span style={{ background: theme.color.surface, borderRadius: theme.radius.small, padding: '1px 6px' }}>
            editing
          </span>
        )}
        <button
          type="button"
          aria-label="Close"
          // The header around it is the drag grip, whose pointer capture would take the click.
          onPointerDown={(e) => e.stopPropagation()}
          onPointerUp={(e) => e.stopPropagation()}
          onClick={onClose}
          style={{ border: 'none', background: 'transparent', cursor: 'pointer' }}
        >
          ✕
        </button>
      </div>
      <div style={{ padding: 12, display: 'flex', flexDirection: 'column', gap: 10 }}>
        <div>Effect Type</div>
        <div style={{ display: 'flex', gap: 4 }}>
          {EFFECT_TYPES.map((t) => (
            <div
              key={t.type}
              style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 2 }}
            >
              <button
                type="button"
                style={{ ...segment(values.effectType === t.type, t.accent), width: '100%' }}
                onClick={() => chooseType(t.type)}
              >
                {t.label}
              </button>
              <kbd style={{ fontSize: 10, color: theme.color.muted }}>{t.key}</kbd>
            </div>
          ))}
        </div>
        {values.effectType === 'blur' && (
          <>
            <div>Blur Settings</div>
            <label style={{ display: 'flex', justifyContent: 'space-between' }}>
              <span>Intensity</span>
              <span>{values.blurRadius}px</span>
            </label>
            <input
              type="range"
              min={1}
              max={30}
              value={values.blurRadius}
              style={{ accentColor: '#3B82F6' }}
              onChange={(e) => write({ blurRadius: Number(e.target.value) })}
            />
            <LivePreview type="blur" amount={values.blurRadius} />
          </>
        )}
        {values.effectType === 'pixelate' && (
          <>
            <div>Pixelate Settings</div>
            <label style={{ display: 'flex', justifyContent: 'space-between' }}>
              <span>Block Size</span>
              <span>{values.pixelSize}px</span>
            </label>
            <input
              type="range"
              min={2}
              max={40}
              value={values.pixelSize}
              style={{ accentColor: '#A855F7' }}
              onChange={(e) => write({ pixelSize: Number(e.target.value) })}
            />
            <LivePreview type="pixelate" amount={values.pixelSize} />
          </>
        )}
        {values.effectType === 'redact' && (
          <>
            <div>Redact Settings</div>
            <div>Color</div>
            <div style={{ display: 'flex', gap: 6 }}>
              {REDACT_COLOURS.map((c) => {
                const chosen = c.color === values.redactColor;
                return (
                  <button
                    key={c.color}
                    type="button"
                    title={c.name}
                    aria-label={c.name}
                    onClick={() => write({ redactColor: c.color })}
                    style={{
                      width: 24,
                      height: 24,
                      borderRadius: theme.radius.card,
                      background: c.color,
                      border: chosen ? `2.5px solid ${theme.color.accent}` : `1px solid ${theme.color.line}`,
                      transform: chosen ? 'scale(1.15)' : undefined,
                      cursor: 'pointer',
                    }}
                  />
                );
              })}
            </div>
            <div>Fill Pattern</div>
            <div style={{ display: 'flex', gap: 4 }}>
              {PATTERNS.map((p) => (
                <button
                  key={p.pattern}
                  type="button"
                  style={segment(values.redactPattern === p.pattern, '#374151')}
                  onClick={() => write({ redactPattern: p.pattern })}
                >
                  {p.label}
                </button>
              ))}
            </div>
            <RedactSample color={values.redactColor} pattern={values.redactPattern} />
          </>
        )}
        <div>Brush Size</div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <button
            type="button"
            aria-label="Smaller brush"
            onClick={() => write({ strokeWidth: stepBrush(values.strokeWidth, -1) })}
          >
            −
          </button>
          <span>{values.strokeWidth}px</span>
          <button
            type="button"
            aria-label="Larger brush"
            onClick={() => write({ strokeWidth: stepBrush(values.strokeWidth, 1) })}
          >
            +
          </button>
          {BRUSH_PRESETS.map((p) => {
            const d = Math.min(p / 2.5, 18);
            return (
              <button
                key={p}
                type="button"
                title={`${p}px`}
                aria-label={`${p}px`}
                onClick={() => write({ strokeWidth: p })}
                style={{ border: 'none', background: 'transparent', padding: 2, cursor: 'pointer' }}
              >
                <span
                  style={{
                    display: 'block',
                    width: d,
                    height: d,
                    borderRadius: d / 2,
                    background: nearestBrushPreset(values.strokeWidth) === p ? theme.color.accent : '#D4D4D4',
                  }}
                />
              </button>
            );
          })}
        </div>
        <button
          type="button"
          onClick={() => write(resetEffectValues(values.effectType))}
          style={{
            border: 'none',
            background: 'transparent',
            color: theme.color.accent,
            cursor: 'pointer',
            textAlign: 'left',
            padding: 0,
          }}
        >
          Reset to defaults
        </button>
      </div>
    </div>
  );
  return createPortal(body, document.body);
}

function RedactSample({ color, pattern }: { color: string; pattern: RedactPattern }) {
  const ref = useRef<HTMLCanvasElement | null>(null);
  useEffect(() => {
    const ctx = ref.current?.getContext('2d');
    if (!ctx) return;
    ctx.clearRect(0, 0, 224, 36);
    drawEffectRegion(ctx, {
      id: 'sample',
      zIndex: 0,
      type: 'effect',
      effectType: 'redact',
      redactPattern: pattern,
      redactColor: color,
      points: [
        { x: 18, y: 18, pressure: 0.5, timestamp: 0 },
        { x: 206, y: 18, pressure: 0.5, timestamp: 0 },
      ],
      strokeWidth: 36,
      opacity: 100,
      blurRadius: 10,
      pixelSize: 10,
    });
  }, [color, pattern]);
  return <canvas ref={ref} width={224} height={36} style={{ width: 224, height: 36 }} />;
}
