// The export's lines in the front-end log, under one scope.
import { frontendLogger } from '../../core';

export const log = (message: string, data?: unknown) => frontendLogger.scoped('video.export', 'info', message, data);
export const logError = (message: string, data?: unknown) =>
  frontendLogger.scoped('video.export', 'error', message, data);

export function errorText(error: unknown): string {
  return error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error);
}
