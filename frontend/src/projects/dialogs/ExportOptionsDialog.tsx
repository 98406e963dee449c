// The dialog before a project export: password and expiry.
import { useState, type KeyboardEvent, type ReactNode } from 'react';
import { FileLock } from 'lucide-react';
import type { ExpiryUnit } from '../security/expiry';
import {
  canExport,
  exportResult,
  initialExportForm,
  type ExportOptionsDefaults,
  type ExportOptionsForm,
  type ExportOptionsResult,
} from './exportOptionsForm';
import { AccentButton, LINE, Modal, ModalFooter, ModalHeader, OutlinedButton, PasswordInput, Switch } from './parts';
import { theme } from '../../theme/tokens';

const UNITS: readonly ExpiryUnit[] = ['hours', 'days', 'months'];

interface Props {
  defaults: ExportOptionsDefaults;
  onConfirm(result: ExportOptionsResult): void;
  onCancel(): void;
}

function Row({ title, text, children }: { title: string; text: string; children: ReactNode }) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
      <div style={{ flex: 1 }}>
        <div style={{ fontSize: theme.font.body, fontWeight: 600, color: theme.color.ink }}>{title}</div>
        <div style={{ fontSize: theme.font.small, color: theme.color.muted, marginTop: 2 }}>{text}</div>
      </div>
      {children}
    </div>
  );
}

export function ExportOptionsDialog({ defaults, onConfirm, onCancel }: Props) {
  const [form, setForm] = useState<ExportOptionsForm>(() => initialExportForm(defaults));
  const change = (patch: Partial<ExportOptionsForm>) => setForm((f) => ({ ...f, ...patch }));

  const confirm = () => {
    const result = exportResult(form);
    if (result) onConfirm(result);
  };
  const onPasswordKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      confirm();
    }
  };
  // Escape closes from anywhere in the panel, as from the password field.
  const onPanelKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    }
  };

  return (
    <Modal width={460} onCancel={onCancel} onKeyDown={onPanelKey} label="Export options">
      <ModalHeader icon={<FileLock size={16} />} title="Export options" onClose={onCancel} />
      <div style={{ padding: 20, display: 'flex', flexDirection: 'column', gap: 16 }}>
        <Row title="Password protect" text="Encrypt the file; a password is required to open it.">
          <Switch checked={form.lock} onChange={(lock) => change({ lock })} label="Password protect" />
        </Row>
        {form.lock && (
          <PasswordInput
            value={form.password}
            onChange={(password) => change({ password })}
            placeholder="Set a password"
            autoFocus
            onKeyDown={onPasswordKey}
          />
        )}
        <div style={{ height: 1, background: LINE }} />
        <Row title="Set expiration" text="The file refuses to open after this time.">
          <Switch checked={form.expire} onChange={(expire) => change({ expire })} label="Set expiration" />
        </Row>
        {form.expire && (
          <div style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
            <input
              type="number"
              min={1}
              aria-label="Expiration amount"
              value={form.amountText}
              onChange={(e) => change({ amountText: e.target.value })}
              style={{
                width: 72,
                height: 36,
                boxSizing: 'border-box',
                borderRadius: theme.radius.card,
                border: `1px solid ${LINE}`,
                padding: '0 10px',
                fontSize: theme.font.body,
              }}
            />
            <div
              role="radiogroup"
              style={{ display: 'flex', background: theme.color.surface, borderRadius: theme.radius.card, padding: 3 }}
            >
              {UNITS.map((unit) => (
                <button
                  key={unit}
                  type="button"
                  role="radio"
                  aria-checked={form.unit === unit}
                  onClick={() => change({ unit })}
                  style={{
                    height: 30,
                    padding: '0 12px',
                    border: 'none',
                    borderRadius: theme.radius.large,
                    fontSize: theme.font.small,
                    cursor: 'pointer',
                    textTransform: 'capitalize',
                    background: form.unit === unit ? theme.color.white : 'transparent',
                    boxShadow: form.unit === unit ? '0 1px 3px rgba(0,0,0,0.08)' : 'none',
                  }}
                >
                  {unit}
                </button>
              ))}
            </div>
          </div>
        )}
      </div>
      <ModalFooter>
        <OutlinedButton onClick={onCancel}>Cancel</OutlinedButton>
        <AccentButton onClick={confirm} disabled={!canExport(form)}>
          Export
        </AccentButton>
      </ModalFooter>
    </Modal>
  );
}
