// Pieces the project dialogs share: the modal frame, the switch and the password field.
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import { Eye, EyeOff, X } from 'lucide-react';
import { theme } from '../../theme/tokens';

export const ACCENT = theme.color.accent;
export const ACCENT_DISABLED = '#A8D5CF';
export const LINE = theme.color.line;

interface ModalProps {
  width: number;
  onCancel(): void;
  children: ReactNode;
  onKeyDown?(event: KeyboardEvent<HTMLDivElement>): void;
  label: string;
  backdrop?: string;
  panelStyle?: CSSProperties;
}

/** Backdrop at layer 10300 (a click cancels) and the panel above it. */
export function Modal({
  width,
  onCancel,
  children,
  onKeyDown,
  label,
  backdrop = 'rgba(0,0,0,0.2)',
  panelStyle,
}: ModalProps) {
  return (
    <>
      <div
        data-testid="project-dialog-backdrop"
        onClick={onCancel}
        style={{ position: 'fixed', inset: 0, background: backdrop, zIndex: 10300 }}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        onKeyDown={onKeyDown}
        style={{
          position: 'fixed',
          left: '50%',
          top: '50%',
          transform: 'translate(-50%, -50%)',
          zIndex: 10301,
          width,
          maxWidth: '95vw',
          background: theme.color.white,
          borderRadius: 24,
          boxShadow: '0px 20px 60px rgba(0,0,0,0.15)',
          fontFamily: 'inherit',
          overflow: 'hidden',
          ...panelStyle,
        }}
      >
        {children}
      </div>
    </>
  );
}

export function ModalHeader({ icon, title, onClose }: { icon: ReactNode; title: string; onClose(): void }) {
  return (
    <div
      style={{
        height: 58,
        display: 'flex',
        alignItems: 'center',
        gap: 12,
        padding: '0 20px',
        borderBottom: `1px solid ${LINE}`,
      }}
    >
      <div
        style={{
          width: 32,
          height: 32,
          borderRadius: theme.radius.large,
          background: 'rgba(53,158,146,0.12)',
          color: ACCENT,
          display: 'grid',
          placeItems: 'center',
        }}
      >
        {icon}
      </div>
      <div style={{ flex: 1, fontSize: theme.font.title, fontWeight: 600, color: theme.color.ink }}>{title}</div>
      <button
        type="button"
        aria-label="Close"
        onClick={onClose}
        style={{
          width: 36,
          height: 36,
          border: 'none',
          borderRadius: theme.radius.card,
          background: theme.color.surface,
          display: 'grid',
          placeItems: 'center',
          cursor: 'pointer',
        }}
      >
        <X size={16} />
      </button>
    </div>
  );
}

export function ModalFooter({ children }: { children: ReactNode }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8, padding: 20, borderTop: `1px solid ${LINE}` }}>
      {children}
    </div>
  );
}

const buttonBase: CSSProperties = {
  height: 36,
  padding: '0 16px',
  borderRadius: theme.radius.card,
  fontSize: theme.font.body,
  fontWeight: 500,
  cursor: 'pointer',
};

export function OutlinedButton({
  onClick,
  children,
  disabled,
}: {
  onClick(): void;
  children: ReactNode;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      style={{ ...buttonBase, background: theme.color.white, border: `1px solid ${LINE}`, color: theme.color.ink }}
    >
      {children}
    </button>
  );
}

export function AccentButton({
  onClick,
  children,
  disabled,
}: {
  onClick(): void;
  children: ReactNode;
  disabled: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      style={{
        ...buttonBase,
        border: 'none',
        color: theme.color.white,
        background: disabled ? ACCENT_DISABLED : ACCENT,
        cursor: disabled ? 'default' : 'pointer',
      }}
    >
      {children}
    </button>
  );
}

export function Switch({
  checked,
  onChange,
  label,
  disabled,
}: {
  checked: boolean;
  onChange(next: boolean): void;
  label: string;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      style={{
        width: 40,
        height: 22,
        padding: 2,
        border: 'none',
        borderRadius: theme.radius.pill,
        background: checked ? ACCENT : '#D4D4D8',
        opacity: disabled ? 0.5 : 1,
        transition: 'background-color 160ms',
        cursor: disabled ? 'default' : 'pointer',
        flexShrink: 0,
      }}
    >
      <span
        style={{
          display: 'block',
          width: 18,
          height: 18,
          borderRadius: theme.radius.pill,
          background: theme.color.white,
          transform: `translateX(${checked ? 18 : 0}px)`,
          transition: 'transform 160ms',
        }}
      />
    </button>
  );
}

interface PasswordInputProps {
  value: string;
  onChange(value: string): void;
  placeholder: string;
  borderColor?: string;
  autoFocus?: boolean;
  height?: number;
  radius?: number;
  border?: string;
  onKeyDown?(event: KeyboardEvent<HTMLInputElement>): void;
}

/** A password field with an eye button that shows or hides what was typed. */
export function PasswordInput({
  value,
  onChange,
  placeholder,
  borderColor = LINE,
  autoFocus,
  height = 40,
  radius = 12,
  border,
  onKeyDown,
}: PasswordInputProps) {
  const [shown, setShown] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!autoFocus) return;
    const timer = setTimeout(() => input.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, [autoFocus]);
  return (
    <div style={{ position: 'relative' }}>
      <input
        ref={input}
        type={shown ? 'text' : 'password'}
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onKeyDown}
        style={{
          width: '100%',
          boxSizing: 'border-box',
          height,
          borderRadius: radius,
          border: border ?? `1px solid ${borderColor}`,
          padding: '0 40px 0 12px',
          fontSize: theme.font.body,
          outline: 'none',
        }}
      />
      <RevealToggle shown={shown} onToggle={() => setShown((v) => !v)} color="#6B6B6F" />
    </div>
  );
}

/** The eye button inside a password field that shows or hides what was typed. */
export function RevealToggle({ shown, onToggle, color }: { shown: boolean; onToggle(): void; color?: string }) {
  return (
    <button
      type="button"
      aria-label={shown ? 'Hide password' : 'Show password'}
      onClick={onToggle}
      style={{
        position: 'absolute',
        right: 6,
        top: '50%',
        transform: 'translateY(-50%)',
        width: 28,
        height: 28,
        border: 'none',
        background: 'transparent',
        cursor: 'pointer',
        color,
      }}
    >
      {shown ? <EyeOff size={16} /> : <Eye size={16} />}
    </button>
  );
}
