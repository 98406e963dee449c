// The editor's tool bar: the tools of the editor's tool state, their option popups, attaching an
// image, the screen annotation over the editor, and the switch to the whiteboard.
import {
  Brush,
  Crop,
  Eraser,
  Focus,
  ImagePlus,
  MessageSquare,
  Monitor,
  MousePointer2,
  MoveUpRight,
  Pen,
  Shapes,
  Slash,
  Sparkles,
  Type,
  ZoomIn,
} from 'lucide-react';
import { useRef, type ReactNode, type RefObject } from 'react';
import { CalloutOptions } from '../../engine/callouts';
import { EraserModePopup } from '../../engine/eraser';
import { EffectsPopup, ShapesPopup, SpotlightPopup } from '../../engine/options';
import { useItemStore, useShapes } from '../../engine/store';
import { StrokeOptionsPopover } from '../../engine/strokes';
import { useTool } from '../../engine/tools';
import { frontendLogger, useNotice } from '../../core';
import { useEditorHost } from '../view/EditorHost';
import { readFileAsDataUrl, pickImageFile } from '../../core';
import { placeAttachment } from './attach';
import { theme } from '../../theme/tokens';

export type ToolbarPopup = 'shapes' | 'pen' | 'effects' | 'callout' | 'eraser' | null;

/** The tools each popup belongs to; choosing a tool outside the group closes it. */
export const POPUP_GROUPS: Record<Exclude<ToolbarPopup, null>, readonly string[]> = {
  shapes: ['shapes'],
  pen: ['pen'],
  effects: ['blur', 'pixelate', 'redact'],
  callout: ['callout'],
  eraser: ['eraser'],
};

interface ScreenshotToolbarProps {
  popup: ToolbarPopup;
  setPopup(popup: ToolbarPopup): void;
  /** Vertical while a recording is annotated. */
  videoMode?: boolean;
}

const BUTTON = 42;

function ToolButton(props: {
  label: string;
  active: boolean;
  onClick(): void;
  children: ReactNode;
  buttonRef?: RefObject<HTMLButtonElement | null>;
}) {
  return (
    <button
      ref={props.buttonRef}
      type="button"
      title={props.label}
      aria-label={props.label}
      aria-pressed={props.active}
      data-no-drag
      onClick={props.onClick}
      className="editor-tool-button"
      style={{
        width: BUTTON,
        height: BUTTON,
        borderRadius: '50%',
        border: 'none',
        display: 'grid',
        placeItems: 'center',
        cursor: 'pointer',
        background: props.active ? theme.color.accent : 'transparent',
        color: props.active ? '#FFFFFF' : theme.color.ink,
      }}
    >
      {props.children}
    </button>
  );
}

const Divider = ({ vertical }: { vertical: boolean }) => (
  <span
    style={{
      background: '#E3E3E5',
      ...(vertical ? { height: 1, width: 28, margin: '4px 0' } : { width: 1, height: 28, margin: '0 4px' }),
    }}
  />
);

export function ScreenshotToolbar({ popup, setPopup, videoMode = false }: ScreenshotToolbarProps) {
  const tool = useTool();
  const store = useItemStore('editor');
  const shapes = useShapes();
  const flow = useEditorHost();
  const notice = useNotice();
  const vertical = videoMode || Boolean(flow.videoAnnotating);
  const refs = {
    shapes: useRef<HTMLButtonElement>(null),
    pen: useRef<HTMLButtonElement>(null),
    effects: useRef<HTMLButtonElement>(null),
    callout: useRef<HTMLButtonElement>(null),
    eraser: useRef<HTMLButtonElement>(null),
    spotlight: useRef<HTMLButtonElement>(null),
  };
  const barRef = useRef<HTMLDivElement>(null);
  const t = tool.selectedTool;
  const side = vertical ? 'right' : 'top';
  const toggle = (which: Exclude<ToolbarPopup, null>) => setPopup(popup === which ? null : which);
  const choose = (id: string) => {
    tool.setSelectedTool(id);
    if (popup && !(POPUP_GROUPS[popup] as readonly string[]).includes(id) && popup !== 'eraser') setPopup(null);
  };
  const brush = shapes.penDefaults.width > 16;

  const attach = async () => {
    frontendLogger.info('[screenshot-toolbar] Attach image clicked');
    const shot = flow.screenshot;
    if (!shot) {
      frontendLogger.warn('[screenshot-toolbar] No screenshot loaded — cannot attach');
      return;
    }
    let dataUrl: string | null;
    try {
      const file = await pickImageFile();
      dataUrl = file && (await readFileAsDataUrl(file));
    } catch (e) {
      frontendLogger.error(`[screenshot-toolbar] Attach image failed: ${(e as Error).message ?? e}`);
      dataUrl = null;
    }
    if (!dataUrl) {
      frontendLogger.info('[screenshot-toolbar] Image pick cancelled');
      return;
    }
    try {
      const placed = await placeAttachment(dataUrl, shot);
      frontendLogger.info(
        `[screenshot-toolbar] Placing image ${placed.width}x${placed.height} at ${placed.x},${placed.y}`,
      );
      const id = store.addScreenshotImage({ type: 'screenshot-image', ...placed, opacity: 100, rotation: 0 });
      store.selectScreenshotImage(id);
      tool.setSelectedTool('select');
      setPopup(null);
      frontendLogger.info(`[screenshot-toolbar] Attachment added id=${id}`);
    } catch (e) {
      frontendLogger.error(`[screenshot-toolbar] Attach image failed: ${(e as Error).message ?? e}`);
    }
  };

  const spotlightId = tool.activeSpotlightId;
  const activeSpotlight = spotlightId ? shapes.spotlights.find((s) => s.id === spotlightId) : undefined;

  return (
    <div
      ref={barRef}
      data-testid="screenshot-toolbar"
      data-no-drag
      style={{
        display: 'flex',
        flexDirection: vertical ? 'column' : 'row',
        alignItems: 'center',
        gap: 2,
        // Upright, the bar fits the 56-pixel column with its border.
        padding: vertical ? '6px 4px' : 6,
        background: 'rgba(255, 255, 255, 0.55)',
        backdropFilter: 'blur(12.5px)',
        border: '1px solid #E3E3E5',
        borderRadius: vertical ? 20 : 222,
        boxShadow: '0 8px 24px rgba(0, 0, 0, 0.08)',
      }}
    >
      <ToolButton label="Select (V)" active={t === 'select'} onClick={() => choose('select')}>
        <MousePointer2 size={22} />
      </ToolButton>
      <ToolButton label="Crop (C)" active={t === 'crop'} onClick={() => choose('crop')}>
        <Crop size={22} />
      </ToolButton>
      <Divider vertical={vertical} />
      <ToolButton
        label="Shapes (S = active type, R/O/Y/H = rect/circle/tri/hex)"
        active={t === 'shapes' || popup === 'shapes'}
        onClick={() => toggle('shapes')}
        buttonRef={refs.shapes}
      >
        <Shapes size={22} />
      </ToolButton>
      <ToolButton
        label="Line (L)"
        active={t === 'line'}
        onClick={() => {
          choose('line');
          tool.setLinePanelOpen(true);
        }}
      >
        <Slash size={22} />
      </ToolButton>
      <ToolButton label="Arrow (A)" active={t === 'arrow'} onClick={() => choose('arrow')}>
        <MoveUpRight size={22} />
      </ToolButton>
      <ToolButton
        label={brush ? 'Brush (B)' : 'Pen (P)'}
        active={t === 'pen'}
        buttonRef={refs.pen}
        onClick={() => {
          if (t === 'pen') toggle('pen');
          else {
            choose('pen');
            setPopup('pen');
          }
        }}
      >
        {brush ? <Brush size={22} /> : <Pen size={22} />}
      </ToolButton>
      <Divider vertical={vertical} />
      <ToolButton label="Text (T)" active={t === 'text'} onClick={() => choose('text')}>
        <Type size={22} />
      </ToolButton>
      <ToolButton
        label="Effects (F)"
        active={t === 'blur' || t === 'pixelate' || t === 'redact' || popup === 'effects'}
        onClick={() => toggle('effects')}
        buttonRef={refs.effects}
      >
        <Sparkles size={22} />
      </ToolButton>
      <ToolButton label="Attach image" active={false} onClick={() => void attach()}>
        <ImagePlus size={22} />
      </ToolButton>
      <ToolButton
        label="Callout (N)"
        active={t === 'callout' || popup === 'callout'}
        buttonRef={refs.callout}
        onClick={() => {
          tool.setSelectedTool('callout');
          toggle('callout');
        }}
      >
        <MessageSquare size={22} />
      </ToolButton>
      <ToolButton
        label="Screen Annotation"
        active={flow.isScreenAnnotationOpen}
        onClick={() => {
          setPopup(null);
          void flow.startScreenAnnotation({ preserveCurrentWindow: true });
        }}
      >
        <Monitor size={22} />
      </ToolButton>
      <ToolButton
        label="Erase (E)"
        active={t === 'eraser' || popup === 'eraser'}
        buttonRef={refs.eraser}
        onClick={() => {
          tool.setSelectedTool('eraser');
          toggle('eraser');
        }}
      >
        <Eraser size={22} />
      </ToolButton>
      <ToolButton
        label="Zoom (Z)"
        active={t === 'zoom-in'}
        onClick={() => {
          tool.setSelectedTool('zoom-in');
          setPopup(null);
        }}
      >
        <ZoomIn size={22} />
      </ToolButton>
      <ToolButton
        label="Spotlight (Shift+Z)"
        active={t === 'spotlight'}
        buttonRef={refs.spotlight}
        onClick={() => {
          if (t === 'spotlight') tool.setIsSpotlightPopupOpen(!tool.isSpotlightPopupOpen);
          else choose('spotlight');
        }}
      >
        <Focus size={22} />
      </ToolButton>
      {!vertical && (
        <>
          <Divider vertical={false} />
          <div style={{ display: 'flex', width: 78, height: 40, borderRadius: 20, background: '#EDEDF0', padding: 2 }}>
            <button
              type="button"
              title="The Editor"
              aria-pressed
              style={{ width: 36, height: 36, borderRadius: 18, border: 'none', background: '#FFFFFF' }}
            >
              E
            </button>
            <button
              type="button"
              title="Canvas"
              onClick={() => void flow.switchToWhiteboardMode()}
              style={{ width: 36, height: 36, borderRadius: 18, border: 'none', background: 'transparent' }}
            >
              C
            </button>
          </div>
        </>
      )}

      {popup === 'shapes' && (
        <ShapesPopup
          anchorRef={refs.shapes}
          currentShape={shapes.defaults.type}
          preferredSide={side}
          onSelect={(type) => {
            tool.setSelectedTool('shapes');
            store.updateDefaults({ type });
            setPopup(null);
          }}
          onClose={() => setPopup(null)}
        />
      )}
      {popup === 'effects' && (
        <EffectsPopup
          anchorRef={refs.effects}
          currentTool={t}
          preferredSide={side}
          onSelect={(id) => {
            tool.setSelectedTool(id);
            setPopup(null);
          }}
          onClose={() => setPopup(null)}
        />
      )}
      {popup === 'pen' && (
        <StrokeOptionsPopover mode="drawing" anchorRef={refs.pen} onClose={() => setPopup(null)} variant="editor" />
      )}
      {popup === 'eraser' && (
        <EraserModePopup
          anchorRef={refs.eraser}
          mode={tool.eraserMode}
          onModeChange={(mode) => tool.setEraserMode(mode)}
          onClose={() => setPopup(null)}
        />
      )}
      {popup === 'callout' && (
        <div style={{ position: 'absolute', bottom: '100%', marginBottom: 8, zIndex: 10300 }}>
          <CalloutOptions
            value={tool.calloutDefaults}
            onChange={(patch) => tool.updateCalloutDefaults(patch)}
            onResetNumbering={() => {
              tool.updateCalloutDefaults({ startingNumber: 1 });
              store.resetCalloutNumbering(1);
              notice.showNotice('Numbering reset — next callout will be 1');
            }}
          />
        </div>
      )}
      {t === 'spotlight' && tool.isSpotlightPopupOpen && (
        <SpotlightPopup
          anchorRef={refs.spotlight}
          settings={
            activeSpotlight
              ? { shape: activeSpotlight.shape, dimOpacity: activeSpotlight.dimOpacity }
              : tool.spotlightSettings
          }
          onChange={(patch) => {
            // The panel edits the spotlight it was opened for, and the next one takes the same.
            tool.updateSpotlightSettings(patch);
            if (activeSpotlight) store.updateSpotlight(activeSpotlight.id, patch, 'record');
          }}
          onClose={() => tool.setIsSpotlightPopupOpen(false)}
          onDelete={
            activeSpotlight
              ? () => {
                  store.removeSpotlight(activeSpotlight.id);
                  tool.setActiveSpotlightId(null);
                }
              : undefined
          }
        />
      )}
      {notice.notice}
    </div>
  );
}
