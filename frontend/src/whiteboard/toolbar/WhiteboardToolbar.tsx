// The capsule at the bottom of the whiteboard: tools, the shapes, effects and eraser menus, the
// callout options, attaching a picture, the screen annotation and the switch back to the editor.
import {
  Hand,
  LayoutDashboard,
  MessageSquare,
  Monitor,
  MousePointer2,
  MoveUpRight,
  Paperclip,
  Pen,
  PenTool,
  Shapes,
  Sparkles,
  Type,
  Eraser,
} from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { frontendLogger, isApple, isInShell, useNotice } from '../../core';
import { CalloutToolPopover } from '../../engine/callouts';
import { EraserModePopup } from '../../engine/eraser';
import { EffectsPopup, ShapesPopup } from '../../engine/options';
import { useItemStore, useWhiteboardShapes } from '../../engine/store';
import { useWhiteboardTool } from '../../engine/tools';
import { isEditableTarget, useShapeShortcuts } from '../../engine/keys';
import { pickImageFile } from '../../core';
import { dispatchWindowEvent } from '../../core/events';
import { WhiteboardTooltip } from '../WhiteboardTooltip';
import { useWhiteboardHost } from '../WhiteboardHost';
import { menuAfterToolChange, whiteboardKeyAction, type WhiteboardMenu } from './keys';
import { theme } from '../../theme/tokens';

function ToolButton(props: {
  id: string;
  label: string;
  active: boolean;
  onClick(): void;
  children: ReactNode;
  buttonRef?: RefObject<HTMLButtonElement | null>;
}) {
  const [hover, setHover] = useState(false);
  return (
    <WhiteboardTooltip text={props.label}>
      <button
        ref={props.buttonRef}
        type="button"
        aria-label={props.label}
        aria-pressed={props.active}
        data-tool={props.id}
        onClick={props.onClick}
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => setHover(false)}
        style={{
          width: 42,
          height: 42,
          borderRadius: 70,
          border: 'none',
          display: 'grid',
          placeItems: 'center',
          cursor: 'pointer',
          background: props.active ? theme.color.accent : hover ? theme.color.surface : 'transparent',
          color: props.active ? '#FFFFFF' : theme.color.ink,
        }}
      >
        {props.children}
      </button>
    </WhiteboardTooltip>
  );
}

const divider: CSSProperties = { width: 1, height: 24, background: 'rgba(31, 31, 32, 0.1)' };
const group: CSSProperties = { display: 'flex', alignItems: 'center', gap: 4 };

/** Sends a chosen picture file to the view; anything else is ignored. */
function sendAttachment(file: File | null | undefined) {
  if (file && file.type.startsWith('image/')) dispatchWindowEvent('whiteboard:attach-image', { file });
}

export function WhiteboardToolbar() {
  const tool = useWhiteboardTool();
  const store = useItemStore('whiteboard');
  const shapes = useWhiteboardShapes();
  const host = useWhiteboardHost();
  const notice = useNotice();
  const [menu, setMenu] = useState<Exclude<WhiteboardMenu, 'shapes'> | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const refs = {
    shapes: useRef<HTMLButtonElement>(null),
    effects: useRef<HTMLButtonElement>(null),
    eraser: useRef<HTMLButtonElement>(null),
    callout: useRef<HTMLButtonElement>(null),
  };
  const t = tool.selectedTool;
  useShapeShortcuts({ kind: 'whiteboard' });

  // Changing to a tool outside the open menu's group closes it; the shapes menu follows its picker
  // instead. Only a change does: opening a menu selects none of its tools (the effects menu opens
  // over the select tool) and must stay open.
  const toolBefore = useRef(t);
  useEffect(() => {
    const before = toolBefore.current;
    toolBefore.current = t;
    setMenu((open) => menuAfterToolChange(open, before, t));
  }, [t]);

  const latest = useRef({ tool, store, menu });
  latest.current = { tool, store, menu };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { tool: tl, store: st, menu: open } = latest.current;
      if (isEditableTarget(e.target) || st.getState().isEditingShapeText) return;
      const action = whiteboardKeyAction(e, isApple());
      if (!action) return;
      e.preventDefault();
      tl.setSelectedTool(action.tool);
      if (action.eraserMode) tl.setEraserMode(action.eraserMode);
      if (action.panel === 'pen') tl.setPenPanelOpen(true);
      if (action.panel === 'highlighter') tl.setHighlighterPanelOpen(true);
      if (action.openShapePicker) tl.setShapePickerOpen(true);
      if (action.effectPanel) {
        tl.setEffectPanelOpen(true);
        tl.setShapePickerOpen(false);
        setMenu(null);
      }
      if (action.toggleCallout) {
        tl.setShapePickerOpen(false);
        setMenu(open === 'callout' ? null : 'callout');
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // A press outside a menu closes it; a press on the canvas is also a drawing, which must not see
  // the tool bar change under it: the menu goes when the press ends.
  const buttonDown = useRef(false);
  useEffect(() => {
    const down = () => (buttonDown.current = true);
    const up = () => (buttonDown.current = false);
    window.addEventListener('pointerdown', down, true);
    window.addEventListener('pointerup', up, true);
    window.addEventListener('pointercancel', up, true);
    return () => {
      window.removeEventListener('pointerdown', down, true);
      window.removeEventListener('pointerup', up, true);
      window.removeEventListener('pointercancel', up, true);
    };
  }, []);
  const afterPress = (close: () => void) => () => {
    if (!buttonDown.current) close();
    else window.addEventListener('pointerup', () => close(), { once: true, capture: true });
  };

  const closeAll = () => {
    setMenu(null);
    tool.setShapePickerOpen(false);
  };
  const choose = (id: string) => {
    tool.setSelectedTool(id);
    closeAll();
  };
  const attach = async () => {
    closeAll();
    if (!isInShell()) {
      fileInput.current?.click();
      return;
    }
    try {
      const picked = await pickImageFile();
      if (picked?.bytes) sendAttachment(new File([picked.bytes as BlobPart], 'attachment', { type: picked.type }));
    } catch (error) {
      frontendLogger.error(`[whiteboard] Attach image failed: ${String(error)}`);
    }
  };

  const effectsActive = t === 'blur' || t === 'pixelate' || t === 'redact' || menu === 'effects';
  return (
    <div
      data-testid="whiteboard-toolbar"
      data-print-hide
      data-no-drag
      onPointerDown={(e) => e.stopPropagation()}
      style={{
        position: 'absolute',
        left: '50%',
        bottom: 20,
        transform: 'translateX(-50%)',
        zIndex: 50,
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        padding: '4px 5px 4px 4px',
        background: 'rgba(255, 255, 255, 0.55)',
        backdropFilter: 'blur(12.5px)',
        border: '1px solid #E3E3E5',
        boxShadow: '0px 15px 45px #CFCFD9',
        borderRadius: 222,
      }}
    >
      <input
        ref={fileInput}
        type="file"
        accept="image/*"
        hidden
        data-testid="whiteboard-attach-input"
        onChange={(e) => {
          sendAttachment(e.currentTarget.files?.[0]);
          // Cleared so that choosing the same file again is a change too.
          e.currentTarget.value = '';
        }}
      />
      <div style={group}>
        <ToolButton id="select" label="Select (V)" active={t === 'select'} onClick={() => choose('select')}>
          <MousePointer2 size={20} />
        </ToolButton>
        <ToolButton id="hand" label="Hand" active={t === 'hand'} onClick={() => choose('hand')}>
          <Hand size={20} />
        </ToolButton>
      </div>
      <span style={divider} />
      <div style={group}>
        <ToolButton
          id="shapes"
          label="Shapes (S)"
          active={t === 'shapes' || tool.isShapePickerOpen}
          buttonRef={refs.shapes}
          onClick={() => {
            setMenu(null);
            tool.setShapePickerOpen(!tool.isShapePickerOpen);
          }}
        >
          <Shapes size={20} />
        </ToolButton>
        <ToolButton id="arrow" label="Arrow (A)" active={t === 'arrow'} onClick={() => choose('arrow')}>
          <MoveUpRight size={20} />
        </ToolButton>
        <ToolButton id="pen" label="Pen (P)" active={t === 'pen'} onClick={() => choose('pen')}>
          <Pen size={20} />
        </ToolButton>
      </div>
      <span style={divider} />
      <div style={group}>
        <ToolButton id="text" label="Text (T)" active={t === 'text'} onClick={() => choose('text')}>
          <Type size={20} />
        </ToolButton>
        <ToolButton
          id="callout"
          label="Callout (N)"
          active={t === 'callout' || menu === 'callout'}
          buttonRef={refs.callout}
          onClick={() => {
            tool.setSelectedTool('callout');
            tool.setShapePickerOpen(false);
            setMenu((m) => (m === 'callout' ? null : 'callout'));
          }}
        >
          <MessageSquare size={20} />
        </ToolButton>
        <ToolButton
          id="eraser"
          label="Eraser (E)"
          active={t === 'eraser' || menu === 'eraser'}
          buttonRef={refs.eraser}
          onClick={() => {
            tool.setSelectedTool('eraser');
            tool.setShapePickerOpen(false);
            setMenu((m) => (m === 'eraser' ? null : 'eraser'));
          }}
        >
          {tool.eraserMode === 'partial' ? <PenTool size={20} /> : <Eraser size={20} />}
        </ToolButton>
        <ToolButton
          id="screen-annotation"
          label="Screen Annotation"
          active={host.isScreenAnnotationOpen}
          onClick={() => {
            closeAll();
            void host.startScreenAnnotation({ preserveCurrentWindow: true });
          }}
        >
          <Monitor size={20} />
        </ToolButton>
        <ToolButton id="attachment" label="Attach" active={false} onClick={() => void attach()}>
          <Paperclip size={20} />
        </ToolButton>
      </div>
      <span style={divider} />
      <div style={group}>
        <ToolButton
          id="effects"
          label="Effects"
          active={effectsActive}
          buttonRef={refs.effects}
          onClick={() => {
            tool.setShapePickerOpen(false);
            setMenu((m) => (m === 'effects' ? null : 'effects'));
          }}
        >
          <Sparkles size={20} />
        </ToolButton>
      </div>
      <span style={divider} />
      <div style={{ display: 'flex', gap: 2, padding: 2, background: '#EDEDF0', borderRadius: 55 }}>
        {(
          [
            ['The Editor', 'editor', <PenTool key="e" size={18} />],
            ['Whiteboard Mode', 'whiteboard', <LayoutDashboard key="w" size={18} />],
          ] as const
        ).map(([label, mode, icon]) => {
          const current = host.appMode === mode;
          return (
            <WhiteboardTooltip key={mode} text={label}>
              <button
                type="button"
                aria-label={label}
                aria-pressed={current}
                onClick={() => {
                  if (mode === 'editor') void host.switchBackToEditor();
                }}
                style={{
                  width: 36,
                  height: 36,
                  borderRadius: 55,
                  border: 'none',
                  display: 'grid',
                  placeItems: 'center',
                  cursor: 'pointer',
                  background: current ? '#FFFFFF' : 'rgba(255, 255, 255, 0.05)',
                  boxShadow: current ? '0px 2px 2px rgba(0, 0, 0, 0.05)' : 'none',
                  opacity: current ? 1 : 0.3,
                  color: theme.color.ink,
                }}
              >
                {icon}
              </button>
            </WhiteboardTooltip>
          );
        })}
      </div>

      {tool.isShapePickerOpen && (
        <ShapesPopup
          anchorRef={refs.shapes}
          currentShape={shapes.defaults.type}
          onSelect={(type) => {
            store.updateDefaults({ type });
            tool.setSelectedTool('shapes');
            tool.setShapePickerOpen(false);
          }}
          onClose={afterPress(() => tool.setShapePickerOpen(false))}
        />
      )}
      {menu === 'effects' && (
        <EffectsPopup
          anchorRef={refs.effects}
          currentTool={t}
          onSelect={(id) => {
            tool.setSelectedTool(id);
            tool.setEffectPanelOpen(true);
            setMenu(null);
          }}
          onClose={afterPress(() => setMenu(null))}
        />
      )}
      {menu === 'eraser' && (
        <EraserModePopup
          anchorRef={refs.eraser}
          mode={tool.eraserMode}
          onModeChange={(mode) => tool.setEraserMode(mode)}
          onClose={afterPress(() => setMenu(null))}
        />
      )}
      {menu === 'callout' && (
        <CalloutToolPopover
          anchorRef={refs.callout}
          variant="whiteboard"
          value={tool.calloutDefaults}
          onChange={(patch) => tool.updateCalloutDefaults(patch)}
          onResetNumbering={() => {
            tool.updateCalloutDefaults({ startingNumber: 1 });
            store.resetCalloutNumbering(1);
            notice.showNotice('Numbering reset — next callout will be 1');
          }}
          onClose={() => setMenu(null)}
        />
      )}
      {notice.notice}
    </div>
  );
}
