// The password dialog of the editor's and the whiteboard's project import and protected export.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Lock } from 'lucide-react';
import { ACCENT, Modal, RevealToggle } from './parts';
import { passwordEntryError, type PasswordDialogMode } from './exportOptionsForm';
import { theme } from '../../theme/tokens';

export interface PasswordDialogProps {
  open: boolean;
  mode?: PasswordDialogMode;
  title?: string;
  description?: string;
  confirmLabel?: string;
  errorText?: string;
  busy?: boolean;
  extraContent?: ReactNode;
  onConfirm(password: string): void;
  onCancel(): void;
}

const TEXTS = {
  set: {
    title: 'Protect with password',
    description: "Set a password to encrypt this export. You'll need it to open the file.",
    confirm: 'Export',
  },
  enter: {
    title: 'Enter password',
    description: 'This file is password protected. Enter the password to continue.',
    confirm: 'Open',
  },
} as const;

const fieldStyle = {
  width: '100%',
  boxSizing: 'border-box',
  height: 40,
  borderRadius: theme.radius.large,
  border: '1px solid rgba(31,31,32,0.12)',
  padding: '0 40px 0 12px',
  fontSize: theme.font.body,
} as const;

export function PasswordDialog(props: PasswordDialogProps) {
  if (!props.open) return null;
  // Each opening starts from empty fields: remounting the body resets its state.
  return <PasswordDialogBody {...props} />;
}

function PasswordDialogBody({
  mode = 'enter',
  title,
  description,
  confirmLabel,
  errorText,
  busy = false,
  extraContent,
  onConfirm,
  onCancel,
}: PasswordDialogProps) {
  const texts = TEXTS[mode];
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [shown, setShown] = useState(false);
  const [localError, setLocalError] = useState<string | null>(null);
  const first = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => first.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, []);

  const confirm = () => {
    if (busy) return;
    const error = passwordEntryError(mode, password, confirmation);
    setLocalError(error);
    if (error === null) onConfirm(password);
  };
  const cancel = () => {
    if (!busy) onCancel();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      confirm();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      cancel();
    }
  };
  const type = (set: (v: string) => void) => (value: string) => {
    set(value);
    setLocalError(null);
  };
  const shownError = errorText ?? localError;
  const buttonStyle = {
    height: 36,
    padding: '0 16px',
    borderRadius: theme.radius.card,
    border: 'none',
    fontSize: theme.font.body,
    opacity: busy ? 0.6 : 1,
    cursor: busy ? 'default' : 'pointer',
  } as const;

  return (
    <Modal
      width={360}
      onCancel={cancel}
      onKeyDown={onKeyDown}
      label={title ?? texts.title}
      backdrop="rgba(0,0,0,0.25)"
      panelStyle={{
        borderRadius: 16,
        padding: '24px 28px',
        boxShadow: '0 8px 40px rgba(0,0,0,0.18)',
        display: 'flex',
        flexDirection: 'column',
        gap: 12,
      }}
    >
      <div
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          fontSize: theme.font.title,
          fontWeight: 600,
          color: theme.color.ink,
        }}
      >
        <Lock size={16} />
        {title ?? texts.title}
      </div>
      <div style={{ fontSize: theme.font.body, color: '#6B6B6B', lineHeight: 1.5 }}>
        {description ?? texts.description}
      </div>
      <div style={{ position: 'relative' }}>
        <input
          ref={first}
          type={shown ? 'text' : 'password'}
          placeholder="Password"
          value={password}
          onChange={(e) => type(setPassword)(e.target.value)}
          style={fieldStyle}
        />
        <RevealToggle shown={shown} onToggle={() => setShown((v) => !v)} />
      </div>
      {mode === 'set' && (
        <input
          type={shown ? 'text' : 'password'}
          placeholder="Confirm password"
          value={confirmation}
          onChange={(e) => type(setConfirmation)(e.target.value)}
          style={fieldStyle}
        />
      )}
      {extraContent}
      {shownError && (
        <div role="alert" style={{ fontSize: theme.font.small, color: '#DC2626' }}>
          {shownError}
        </div>
      )}
      <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8, marginTop: 4 }}>
        <button
          type="button"
          disabled={busy}
          onClick={cancel}
          style={{ ...buttonStyle, background: theme.color.surface, color: theme.color.ink }}
        >
          Cancel
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={confirm}
          style={{ ...buttonStyle, background: ACCENT, color: theme.color.white }}
        >
          {busy ? 'Working…' : (confirmLabel ?? texts.confirm)}
        </button>
      </div>
    </Modal>
  );
}
