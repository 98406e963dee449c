export {
  APP_OPTIONS_STORAGE_KEY,
  DEFAULT_APP_OPTIONS,
  loadAppOptions,
  parseAppOptions,
  parseExpiryValue,
  saveAppOptions,
} from './appOptions';
export type { AppOptions, ExpiryUnit, LockExpiration } from './appOptions';
export { createAppOptionsHolder } from './holder';
export type { AppOptionsHolder, AutostartPort } from './holder';
export { AppOptionsProvider, useAppOptions } from './AppOptionsContext';
export type { AppOptionsValue } from './AppOptionsContext';
