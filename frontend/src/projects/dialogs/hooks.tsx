// Hooks that hand a dialog's answer back as a promise, for code that is not React.
import { useCallback, useEffect, useState, type ReactElement } from 'react';
import { ExportOptionsDialog } from './ExportOptionsDialog';
import type { ExportOptionsDefaults, ExportOptionsResult } from './exportOptionsForm';
import { LockedFileDialog } from './LockedFileDialog';
import { createRequestSlot } from './requestSlot';

/** Shared by both hooks: the slot's current request, settled as cancelled on unmount. */
function useSlot<R>() {
  const [slot] = useState(() => createRequestSlot<R>());
  useEffect(() => () => slot.settle(null), [slot]);
  return slot;
}

export function useExportOptions(): {
  requestExportOptions(defaults: ExportOptionsDefaults): Promise<ExportOptionsResult | null>;
  exportDialog: ReactElement | null;
} {
  const slot = useSlot<ExportOptionsResult>();
  const [request, setRequest] = useState<{ serial: number; defaults: ExportOptionsDefaults } | null>(null);

  const requestExportOptions = useCallback(
    (defaults: ExportOptionsDefaults) => {
      const answer = slot.open();
      setRequest((r) => ({ serial: (r?.serial ?? 0) + 1, defaults }));
      return answer;
    },
    [slot],
  );
  const close = useCallback(
    (result: ExportOptionsResult | null) => {
      setRequest(null);
      slot.settle(result);
    },
    [slot],
  );

  const exportDialog = request ? <ExportOptionsDialog key={request.serial} defaults={request.defaults} onConfirm={close} onCancel={() => close(null)} /> : null;
  return { requestExportOptions, exportDialog };
}

export function usePasswordPrompt(): {
  promptForPassword(attempt: number): Promise<string | null>;
  passwordDialog: ReactElement | null;
} {
  const slot = useSlot<string>();
  const [request, setRequest] = useState<{ serial: number; attempt: number } | null>(null);

  const promptForPassword = useCallback(
    (attempt: number) => {
      const answer = slot.open();
      setRequest((r) => ({ serial: (r?.serial ?? 0) + 1, attempt }));
      return answer;
    },
    [slot],
  );
  const close = useCallback(
    (password: string | null) => {
      setRequest(null);
      slot.settle(password);
    },
    [slot],
  );

  const passwordDialog = request ? <LockedFileDialog key={request.serial} showError={request.attempt > 0} onSubmit={close} onCancel={() => close(null)} /> : null;
  return { promptForPassword, passwordDialog };
}
