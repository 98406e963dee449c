export * from './api';
export { call } from './commands';
export { BACKEND_TEXTS } from './backendTexts';
export type * from './commands';
export { isInShell, setShellTransport, shellTransport } from './transport';
export type {
  EventCallback,
  EventMessage,
  InvokeArgs,
  InvokeOptions,
  ListenOptions,
  ShellTransport,
  Unlisten,
} from './transport';
export { frontendLogger, isDebugLogOn, DEBUG_LOG_KEY } from './log';
export type { LogLevel } from './log';
export { useNotice } from './Notice';
export { PictureRefusedError, withPasteFeedback, type PasteNotices } from './pasteFeedback';
export type { NoticeHandle } from './Notice';
export type { Notice, NoticeVariant } from './noticeTimer';
export { Tooltip } from './Tooltip';
export { desktopFiles } from './files';
export type { DesktopFiles } from './files';
export { mediaUrl } from './media';
export { autostart, clipboard, dialog, fs, globalShortcut, opener, path } from './plugins';
export { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from './canvas';
export { pickImageFile, readFileAsDataUrl } from './pickImage';
export { isApple, pagePlatform } from './platform';
