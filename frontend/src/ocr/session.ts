// The window's OCR session counter and run queue. A run belongs to the session value it started
// under; advancing the value cancels every run at its next check, and restarting the queue lets
// new runs go without waiting for the cancelled ones to notice.
import { dispatchWindowEvent } from '../core/events';

let session = 0;

export const bumpOcrSession = (): number => ++session;
export const currentOcrSession = (): number => session;
export const isCurrentOcrSession = (id: number): boolean => id === session;

export function cancelAllOcr(): void {
  dispatchWindowEvent('ocr-cancel-all');
}

let queueTail: Promise<void> = Promise.resolve();

/** Runs `task` once every task queued before it has finished or failed. */
export function enqueueOcrRun<T>(task: () => Promise<T>): Promise<T> {
  const result = queueTail.then(task);
  queueTail = result.then(
    () => undefined,
    () => undefined,
  );
  return result;
}

export function restartOcrRunQueue(): void {
  queueTail = Promise.resolve();
}
