// The small controls of the Options section: switch, expiry input and choice strip.
import type { CSSProperties } from 'react';
import { parseExpiryValue, type ExpiryUnit, type LockExpiration } from '../options';
import { theme } from '../../theme/tokens';

export function Switch({
  checked,
  label,
  disabled = false,
  onChange,
}: {
  checked: boolean;
  label: string;
  disabled?: boolean;
  onChange(value: boolean): void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => !disabled && onChange(!checked)}
      style={{
        width: 40,
        height: 22,
        padding: 2,
        border: 'none',
        borderRadius: theme.radius.pill,
        boxSizing: 'border-box',
        background: checked ? theme.color.accent : '#D4D4D8',
        transition: 'background 160ms',
        opacity: disabled ? 0.5 : 1,
        cursor: disabled ? 'default' : 'pointer',
        flexShrink: 0,
      }}
    >
      <span
        style={{
          display: 'block',
          width: 18,
          height: 18,
          borderRadius: '50%',
          background: theme.color.white,
          boxShadow: '0 1px 2px rgba(0, 0, 0, 0.25)',
          transform: checked ? 'translateX(18px)' : 'none',
          transition: 'transform 160ms',
        }}
      />
    </button>
  );
}

export function Choice<T extends string>({
  options,
  value,
  padding,
  onChange,
}: {
  options: readonly { value: T; label: string }[];
  value: T;
  padding: string;
  onChange(value: T): void;
}) {
  return (
    <div
      role="radiogroup"
      style={{
        display: 'inline-flex',
        gap: 2,
        padding: 2,
        borderRadius: theme.radius.large,
        background: theme.color.surface,
      }}
    >
      {options.map((o) => {
        const selected = o.value === value;
        const style: CSSProperties = {
          border: 'none',
          borderRadius: theme.radius.medium,
          fontSize: theme.font.small,
          fontWeight: 500,
          padding,
          cursor: 'pointer',
          background: selected ? theme.color.white : 'transparent',
          color: selected ? theme.color.ink : theme.color.muted,
          boxShadow: selected ? '0 1px 2px rgba(0, 0, 0, 0.08)' : 'none',
        };
        return (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={selected}
            style={style}
            onClick={() => onChange(o.value)}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}

const UNITS: readonly { value: ExpiryUnit; label: string }[] = [
  { value: 'hours', label: 'Hours' },
  { value: 'days', label: 'Days' },
  { value: 'months', label: 'Months' },
];

export function ExpiryInput({
  value,
  disabled = false,
  onChange,
}: {
  value: LockExpiration;
  disabled?: boolean;
  onChange(value: LockExpiration): void;
}) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        opacity: disabled ? 0.45 : 1,
        pointerEvents: disabled ? 'none' : 'auto',
      }}
    >
      <input
        type="number"
        min={1}
        aria-label="Expiry amount"
        value={value.value}
        onChange={(e) => onChange({ value: parseExpiryValue(e.target.value), unit: value.unit })}
        style={{
          width: 72,
          height: 36,
          boxSizing: 'border-box',
          borderRadius: theme.radius.large,
          border: `1px solid ${theme.color.line}`,
          padding: '0 10px',
          fontSize: theme.font.body,
          color: theme.color.ink,
        }}
      />
      <Choice
        options={UNITS}
        value={value.unit}
        padding="6px 10px"
        onChange={(unit) => onChange({ value: value.value, unit })}
      />
    </div>
  );
}
