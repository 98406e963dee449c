// The "Hotkeys" section of the Settings dialog: one row per hotkey, a click records a new
// combination. The dialog owns the editor state, since its footer saves, resets and cancels.
import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { Tooltip } from '../../core/Tooltip';
import { clearShortcut, recordPress, toggleRecording, type EditorState } from './recorder';
import { ShortcutKeys } from './ShortcutKeys';
import { theme } from '../../theme/tokens';

const PULSE_CSS = '@keyframes vantorel-pulse{0%,100%{opacity:1}50%{opacity:.45}}';

export function HotkeyEditor({
  state,
  setState,
}: {
  state: EditorState;
  setState: Dispatch<SetStateAction<EditorState>>;
}) {
  const recording = state.recordingId !== null;
  useEffect(() => {
    if (!recording) return;
    // Capture phase on the window: the recorded press must reach no other handler, Escape included.
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      setState((s) => recordPress(s, event));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [recording, setState]);

  return (
    <div>
      <style>{PULSE_CSS}</style>
      {state.warning && (
        <div
          role="alert"
          style={{
            padding: '8px 12px',
            background: '#FEF3C7',
            border: '1px solid #FDE68A',
            borderRadius: theme.radius.medium,
            fontSize: theme.font.body,
            color: '#92400E',
            marginBottom: 8,
          }}
        >
          {state.warning}
        </div>
      )}
      {state.working.map((row, i) => (
        <HotkeyRow
          key={row.id}
          first={i === 0}
          last={i === state.working.length - 1}
          label={row.label}
          description={row.description}
          shortcut={row.shortcut}
          isRecording={state.recordingId === row.id}
          onRecord={() => setState((s) => toggleRecording(s, row.id))}
          onClear={() => setState((s) => clearShortcut(s, row.id))}
        />
      ))}
    </div>
  );
}

interface RowProps {
  first: boolean;
  last: boolean;
  label: string;
  description: string;
  shortcut: string;
  isRecording: boolean;
  onRecord(): void;
  onClear(): void;
}

const ellipsis = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' } as const;

function HotkeyRow({ first, last, label, description, shortcut, isRecording, onRecord, onClear }: RowProps) {
  const [hovered, setHovered] = useState(false);
  const [clearHovered, setClearHovered] = useState(false);
  return (
    <div
      data-hotkey-row={label}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        paddingTop: first ? 0 : 10,
        paddingBottom: 10,
        borderBottom: last ? 'none' : `1px solid ${theme.color.line}`,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div
          style={{
            fontSize: theme.font.large,
            fontWeight: 500,
            lineHeight: '22px',
            color: theme.color.ink,
            ...ellipsis,
          }}
        >
          {label}
        </div>
        <div
          style={{
            fontSize: theme.font.small,
            fontWeight: 400,
            lineHeight: '16px',
            color: theme.color.muted,
            ...ellipsis,
          }}
        >
          {description}
        </div>
      </div>
      <Tooltip text="Click to record new shortcut">
        <button
          type="button"
          onClick={onRecord}
          style={{
            background: 'transparent',
            cursor: 'pointer',
            padding: isRecording ? '4px 10px' : 0,
            border: isRecording ? `1px dashed ${theme.color.accent}` : 'none',
            borderRadius: theme.radius.medium,
          }}
        >
          {isRecording ? (
            <span
              style={{
                fontSize: theme.font.small,
                fontWeight: 500,
                color: theme.color.accent,
                animation: 'vantorel-pulse 1.2s ease-in-out infinite',
              }}
            >
              Press keys…
            </span>
          ) : (
            <ShortcutKeys shortcut={shortcut} />
          )}
        </button>
      </Tooltip>
      {shortcut && !isRecording && (
        <Tooltip text="Clear shortcut">
          <button
            type="button"
            aria-label="Clear shortcut"
            onClick={onClear}
            onPointerEnter={() => setClearHovered(true)}
            onPointerLeave={() => setClearHovered(false)}
            style={{
              width: 20,
              height: 20,
              padding: 0,
              border: 'none',
              background: 'transparent',
              cursor: 'pointer',
              color: clearHovered ? theme.color.danger : theme.color.muted,
              visibility: hovered ? 'visible' : 'hidden',
            }}
          >
            ×
          </button>
        </Tooltip>
      )}
    </div>
  );
}
