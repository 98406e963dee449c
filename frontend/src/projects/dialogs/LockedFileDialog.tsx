// The launcher's prompt for the password of a locked project.
import { useState, type KeyboardEvent } from 'react';
import { Lock } from 'lucide-react';
import { AccentButton, Modal, ModalFooter, ModalHeader, OutlinedButton, PasswordInput } from './parts';
import { theme } from '../../theme/tokens';

interface Props {
  showError: boolean;
  onSubmit(password: string): void;
  onCancel(): void;
}

export function LockedFileDialog({ showError, onSubmit, onCancel }: Props) {
  const [password, setPassword] = useState('');
  const submit = () => {
    if (password !== '') onSubmit(password);
  };
  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      submit();
    }
  };
  // Escape closes from anywhere in the panel, not only from the field.
  const onPanelKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    }
  };
  return (
    <Modal width={420} onCancel={onCancel} onKeyDown={onPanelKey} label="Locked file">
      <ModalHeader icon={<Lock size={16} />} title="Locked file" onClose={onCancel} />
      <div style={{ padding: 20, display: 'flex', flexDirection: 'column', gap: 12 }}>
        <div style={{ fontSize: theme.font.body, color: '#6B6B6F' }}>
          This file is password protected. Enter its password to open it.
        </div>
        <PasswordInput
          value={password}
          onChange={setPassword}
          placeholder="Password"
          borderColor={showError ? '#E5484D' : undefined}
          autoFocus
          onKeyDown={onFieldKey}
        />
        {showError && (
          <div style={{ fontSize: theme.font.small, color: '#E5484D' }}>Incorrect password — try again.</div>
        )}
      </div>
      <ModalFooter>
        <OutlinedButton onClick={onCancel}>Cancel</OutlinedButton>
        <AccentButton onClick={submit} disabled={password === ''}>
          Unlock
        </AccentButton>
      </ModalFooter>
    </Modal>
  );
}
