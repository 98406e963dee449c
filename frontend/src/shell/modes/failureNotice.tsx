// Why a region selection or a recorder pick did not start. The flow returns to the launcher,
// which clears the capture error at once, so the message is shown as a notice of its own that
// lives above the views and outlasts the mode change.
import { useEffect } from 'react';
import { useNotice } from '../../core';

type Listener = (message: string) => void;
const listeners = new Set<Listener>();

export const captureFailures = {
  report(message: string) {
    listeners.forEach((l) => l(message));
  },
  subscribe(listener: Listener) {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
};

export function CaptureFailureNotice() {
  const { showNotice, notice } = useNotice();
  useEffect(() => captureFailures.subscribe((message) => showNotice(message, 'error')), [showNotice]);
  return <>{notice}</>;
}
