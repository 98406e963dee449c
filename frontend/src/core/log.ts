// The front end's log: lines go to the back end's log file through the frontend_log_* commands,
// which add the time and the level. Nothing is written to the page's console.
import { call } from './commands';

export type LogLevel = 'info' | 'warn' | 'error' | 'debug';
type LogCommand = 'frontend_log_info' | 'frontend_log_warn' | 'frontend_log_error' | 'frontend_log_debug';

/** Web-storage key that turns on debug lines while its value is "1"; read at every call. */
export const DEBUG_LOG_KEY = 'DEBUG_LOG';

const COMMAND_OF_LEVEL: Record<string, LogCommand> = {
  error: 'frontend_log_error',
  warn: 'frontend_log_warn',
  debug: 'frontend_log_debug',
};
const INFO_COMMAND: LogCommand = 'frontend_log_info';

export function isDebugLogOn(): boolean {
  try {
    return typeof window !== 'undefined' && window.localStorage.getItem(DEBUG_LOG_KEY) === '1';
  } catch {
    return false;
  }
}

/** Errors keep nothing in own enumerable keys, so they are written as their name and message. */
function describeErrors(_key: string, value: unknown): unknown {
  return value instanceof Error ? { name: value.name, message: value.message } : value;
}

/** " " + the JSON text of `data`; empty for no data, an empty object or data that cannot be converted. */
export function dataPart(data: unknown): string {
  if (data === undefined || data === null) return '';
  if (typeof data === 'object' && !(data instanceof Error) && Object.keys(data).length === 0) return '';
  try {
    const text = JSON.stringify(data, describeErrors);
    return text === undefined ? '' : ` ${text}`;
  } catch {
    return '';
  }
}

/** Sends without waiting; a failed send is dropped. */
function send(level: string, message: string): void {
  try {
    call(COMMAND_OF_LEVEL[level] ?? INFO_COMMAND, { message }).catch(() => undefined);
  } catch {
    // No shell in this page: nowhere to log to.
  }
}

export const frontendLogger = {
  info: (message: string) => send('info', message),
  warn: (message: string) => send('warn', message),
  error: (message: string) => send('error', message),
  debug: (message: string) => {
    if (isDebugLogOn()) send('debug', message);
  },
  /** "[" + scope + "] " + message and the data part, at `level` (an unknown level logs as info). */
  scoped: (scope: string, level: LogLevel | (string & {}), message: string, data?: unknown) => {
    if (level === 'debug' && !isDebugLogOn()) return;
    send(level, `[${scope}] ${message}${dataPart(data)}`);
  },
  logStateTransition: (from: string, to: string, data?: unknown) => {
    frontendLogger.scoped('app.state', 'info', `${from} \u2192 ${to}`, data);
  },
};
