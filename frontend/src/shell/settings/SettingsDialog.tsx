// The modal Settings dialog: hotkeys and app options. Global shortcuts are off while it is open,
// so a combination pressed here is recorded instead of starting a capture; every way out of the
// dialog that is not Save, leaving the view that holds it included, restores them.
import { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';
import { RotateCcw, X } from 'lucide-react';
import { HotkeyEditor, openEditor, resetToDefaults, useHotkeys, type EditorState } from '../hotkeys';
import { OptionsSection } from './OptionsSection';
import { theme } from '../../theme/tokens';

const FONT = 'Inter, system-ui, sans-serif';
const heading = (top: number, bottom: number): CSSProperties => ({
  fontFamily: FONT,
  fontWeight: 600,
  fontSize: theme.font.small,
  letterSpacing: '0.04em',
  textTransform: 'uppercase',
  color: theme.color.muted,
  margin: `${top}px 0 ${bottom}px`,
});
const footerButton: CSSProperties = {
  height: 36,
  borderRadius: theme.radius.card,
  fontFamily: FONT,
  fontWeight: 500,
  fontSize: theme.font.body,
  lineHeight: '20px',
  cursor: 'pointer',
  border: 'none',
};
const ANIMATIONS =
  '@keyframes vantorel-fade{from{opacity:0}to{opacity:1}}@keyframes vantorel-scale-in{from{opacity:0;transform:translate(-50%,-50%) scale(.9)}to{opacity:1;transform:translate(-50%,-50%) scale(1)}}';

export function SettingsDialog() {
  const { isSettingsOpen } = useHotkeys();
  return isSettingsOpen ? <OpenSettingsDialog /> : null;
}

function OpenSettingsDialog() {
  const { hotkeys, applyHotkeys, unregisterAllShortcuts, reregisterShortcuts, closeSettings } = useHotkeys();
  const [state, setState] = useState<EditorState>(() => openEditor(hotkeys));
  const [hover, setHover] = useState<string | null>(null);
  const finished = useRef(false);
  // The latest functions, so the mount effect below runs once per opening whatever re-renders.
  const api = useRef({ unregisterAllShortcuts, reregisterShortcuts, closeSettings });
  api.current = { unregisterAllShortcuts, reregisterShortcuts, closeSettings };

  const pendingCancel = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    // A cleanup followed at once by a new run is React re-running effects (strict mode), not a
    // real unmount: the cancel it scheduled is dropped and the shortcuts stay off.
    if (pendingCancel.current !== null) {
      clearTimeout(pendingCancel.current);
      pendingCancel.current = null;
    } else {
      void api.current.unregisterAllShortcuts();
    }
    return () => {
      // Unmounted while still open (a mode change took the view away): that is Cancel.
      if (finished.current) return;
      pendingCancel.current = setTimeout(() => {
        pendingCancel.current = null;
        void api.current.reregisterShortcuts();
        api.current.closeSettings();
      }, 0);
    };
  }, []);

  const cancel = useCallback(() => {
    finished.current = true;
    closeSettings();
    void reregisterShortcuts();
  }, [closeSettings, reregisterShortcuts]);

  const save = async () => {
    finished.current = true;
    await applyHotkeys(state.working);
    closeSettings();
  };

  const recording = state.recordingId !== null;
  useEffect(() => {
    if (recording) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') cancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [recording, cancel]);

  return (
    <>
      <style>{ANIMATIONS}</style>
      <div
        data-testid="settings-backdrop"
        onClick={cancel}
        style={{
          position: 'fixed',
          inset: 0,
          background: 'rgba(0, 0, 0, 0.2)',
          zIndex: 9998,
          animation: 'vantorel-fade 0.2s',
        }}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        onClick={(e) => e.stopPropagation()}
        style={{
          position: 'fixed',
          left: '50%',
          top: '50%',
          transform: 'translate(-50%, -50%)',
          zIndex: 9999,
          background: theme.color.white,
          width: 500,
          maxWidth: '95vw',
          maxHeight: '95vh',
          borderRadius: 24,
          boxShadow: '0px 20px 60px rgba(0, 0, 0, 0.15)',
          display: 'flex',
          flexDirection: 'column',
          animation: 'vantorel-scale-in 0.2s',
        }}
      >
        <div
          style={{
            height: 58,
            boxSizing: 'border-box',
            padding: '11px 20px',
            borderBottom: `1px solid ${theme.color.line}`,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'space-between',
          }}
        >
          <span style={{ fontFamily: FONT, fontWeight: 600, fontSize: 18, lineHeight: '26px', color: theme.color.ink }}>
            Settings
          </span>
          <button
            type="button"
            aria-label="Close"
            onClick={cancel}
            onPointerEnter={() => setHover('close')}
            onPointerLeave={() => setHover(null)}
            style={{
              width: 36,
              height: 36,
              padding: 8,
              borderRadius: theme.radius.card,
              border: 'none',
              cursor: 'pointer',
              background: hover === 'close' ? theme.color.surfaceHover : theme.color.surface,
            }}
          >
            <X size={20} strokeWidth={2} color={theme.color.ink} />
          </button>
        </div>
        <div style={{ padding: 20, overflowY: 'auto' }}>
          <div style={heading(0, 12)}>Hotkeys</div>
          <HotkeyEditor state={state} setState={setState} />
          <div style={heading(24, 4)}>Options</div>
          <OptionsSection />
        </div>
        <div
          style={{
            padding: 20,
            borderTop: `1px solid ${theme.color.line}`,
            display: 'flex',
            justifyContent: 'space-between',
            gap: 8,
          }}
        >
          <button
            type="button"
            onClick={() => setState(resetToDefaults)}
            onPointerEnter={() => setHover('reset')}
            onPointerLeave={() => setHover(null)}
            style={{
              ...footerButton,
              width: 152,
              border: `1px solid ${theme.color.line}`,
              background: hover === 'reset' ? '#F9F9F9' : theme.color.white,
              display: 'inline-flex',
              alignItems: 'center',
              justifyContent: 'center',
              gap: 6,
            }}
          >
            <RotateCcw size={20} strokeWidth={1.5} />
            Reset to default
          </button>
          <div style={{ display: 'flex', gap: 8 }}>
            <button
              type="button"
              onClick={cancel}
              onPointerEnter={() => setHover('cancel')}
              onPointerLeave={() => setHover(null)}
              style={{
                ...footerButton,
                width: 97,
                background: hover === 'cancel' ? theme.color.surfaceHover : theme.color.surface,
              }}
            >
              Cancel
            </button>
            <button
              type="button"
              onClick={() => void save()}
              onPointerEnter={() => setHover('save')}
              onPointerLeave={() => setHover(null)}
              style={{
                ...footerButton,
                width: 60,
                color: theme.color.white,
                background: hover === 'save' ? theme.color.accentPressed : theme.color.accent,
              }}
            >
              Save
            </button>
          </div>
        </div>
      </div>
    </>
  );
}
