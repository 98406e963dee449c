import type { ReactNode } from 'react';
import { useAppOptions } from '../options';
import { Choice, ExpiryInput, Switch } from './controls';
import { theme } from '../../theme/tokens';

const FORMATS = [
  { value: 'png' as const, label: 'PNG' },
  { value: 'jpeg' as const, label: 'JPEG' },
];

function Row({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <div
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 16,
        padding: '10px 0',
        borderBottom: `1px solid ${theme.color.line}`,
      }}
    >
      <div style={{ flex: 1, minWidth: 0, fontFamily: 'Inter, system-ui, sans-serif' }}>
        <div style={{ fontWeight: 500, fontSize: theme.font.large, lineHeight: '22px', color: theme.color.ink }}>
          {title}
        </div>
        <div style={{ fontWeight: 400, fontSize: theme.font.small, lineHeight: '16px', color: theme.color.muted }}>
          {description}
        </div>
      </div>
      {children}
    </div>
  );
}

export function OptionsSection() {
  const { settings, updateSettings } = useAppOptions();
  const toggle = (
    title: string,
    description: string,
    field: 'openOnStartup' | 'lockNewExportsByDefault' | 'autoCopyAfterCapture' | 'confirmBeforeDelete',
  ) => (
    <Row title={title} description={description}>
      <Switch label={title} checked={settings[field]} onChange={(value) => updateSettings({ [field]: value })} />
    </Row>
  );
  return (
    <div>
      {toggle('Open on startup', 'Launch the app automatically when you log in.', 'openOnStartup')}
      <Row title="Default file expiration" description="Pre-filled expiry when you enable it in the export dialog.">
        <ExpiryInput
          value={settings.defaultLockExpiration}
          onChange={(defaultLockExpiration) => updateSettings({ defaultLockExpiration })}
        />
      </Row>
      {toggle(
        'Lock new exports by default',
        'Pre-check the password lock in the export dialog.',
        'lockNewExportsByDefault',
      )}
      {toggle(
        'Auto-copy after capture',
        'Copy each screenshot to the clipboard automatically.',
        'autoCopyAfterCapture',
      )}
      <Row title="Default image format" description="Format used for image exports and copies.">
        <Choice
          options={FORMATS}
          value={settings.defaultImageFormat}
          padding="6px 12px"
          onChange={(defaultImageFormat) => updateSettings({ defaultImageFormat })}
        />
      </Row>
      {toggle('Confirm before delete', 'Ask before deleting items or clearing the canvas.', 'confirmBeforeDelete')}
    </div>
  );
}
