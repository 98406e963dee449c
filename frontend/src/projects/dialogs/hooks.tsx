// Hooks that hand a dialog's answer back as a promise, for code that is not React.
import { useCallback, useEffect, useState, type ReactElement } from 'react';
import { ExportOptionsDialog } from './ExportOptionsDialog';
import type { ExportOptionsDefaults, ExportOptionsResult } from './exportOptionsForm';
import { LockedFileDialog } from './LockedFileDialog';
import { createRequestSlot } from './requestSlot';

/** One open request of a dialog: asking again answers the previous asker with null, and so does
 *  unmounting, so no caller is left waiting on a dialog that is gone. */
function useDialogRequest<Q, R>() {
  const [slot] = useState(() => createRequestSlot<R>());
  useEffect(() => () => slot.settle(null), [slot]);
  const [request, setRequest] = useState<{ serial: number; query: Q } | null>(null);
  const open = useCallback(
    (query: Q) => {
      const answer = slot.open();
      setRequest((r) => ({ serial: (r?.serial ?? 0) + 1, query }));
      return answer;
    },
    [slot],
  );
  const close = useCallback(
    (result: R | null) => {
      setRequest(null);
      slot.settle(result);
    },
    [slot],
  );
  return { request, open, close };
}

export function useExportOptions(): {
  requestExportOptions(defaults: ExportOptionsDefaults): Promise<ExportOptionsResult | null>;
  exportDialog: ReactElement | null;
} {
  const { request, open, close } = useDialogRequest<ExportOptionsDefaults, ExportOptionsResult>();
  const exportDialog = request ? (
    <ExportOptionsDialog key={request.serial} defaults={request.query} onConfirm={close} onCancel={() => close(null)} />
  ) : null;
  return { requestExportOptions: open, exportDialog };
}

export function usePasswordPrompt(): {
  promptForPassword(attempt: number): Promise<string | null>;
  passwordDialog: ReactElement | null;
} {
  const { request, open, close } = useDialogRequest<number, string>();
  const passwordDialog = request ? (
    <LockedFileDialog
      key={request.serial}
      showError={request.query > 0}
      onSubmit={close}
      onCancel={() => close(null)}
    />
  ) : null;
  return { promptForPassword: open, passwordDialog };
}
