// Project files: the screenshot, whiteboard and video-annotation formats, their password and
// expiry protection, and the dialogs around them.

export * as screenshotFile from './screenshotFile';
export * as whiteboardFile from './whiteboardFile';
export { base64ToBytes, bytesToBase64 } from './base64';
export {
  exportScreenshotProject,
  importScreenshotProject,
  decodeScreenshotEnvelope,
  validateScreenshotFile,
  encodeScreenshotProject,
  readScreenshotProject,
  SCREENSHOT_MESSAGES,
} from './screenshotFile';
export type { ScreenshotProject, ScreenshotProjectArgs, ProjectScreenshot, ProjectWatermark } from './screenshotFile';
export {
  exportWhiteboard,
  importWhiteboard,
  decodeWhiteboardEnvelope,
  validateWhiteboardFile,
  encodeWhiteboardProject,
  readWhiteboardProject,
  WHITEBOARD_MESSAGES,
} from './whiteboardFile';
export type { WhiteboardProject, WhiteboardProjectArgs, WhiteboardCanvasView } from './whiteboardFile';
export {
  VIDEO_FILE_FORMAT_ID,
  VIDEO_FILE_EXTENSION,
  VIDEO_FILE_FORMAT_VERSION,
  VIDEO_INVALID_MESSAGE,
  exportVideoAnnotationProject,
  importVideoAnnotationProject,
  decodeVideoEnvelope,
  encodeVideoAnnotationProject,
  readVideoAnnotationProject,
} from './videoFile';
export type { VideoProject, VideoProjectArgs, VideoDecodeOptions, MediaKind } from './videoFile';

export type { ProjectEnvelope, DecodeOptions } from './envelope';
export type { FileFilter, ProjectFiles } from './fileAccess';
export type { EditorItemLists, WhiteboardItemLists } from './items';
export { gunzipToText, MAX_PROJECT_TEXT_BYTES, ProjectTooLargeError, PROJECT_TOO_LARGE_MESSAGE } from './gzip';
export {
  ProjectContentError,
  IMAGE_NOT_ALLOWED_MESSAGE,
  VIDEO_PATH_FORM_MESSAGE,
  isAllowedImageDataUrl,
} from './content';
// The one check of loaded items, shared with the whiteboard's import of items.
export { checkProjectItems, MAX_PROJECT_ITEMS } from './itemChecks';

export { wrapProjectSecurity, unwrapProjectSecurity } from './security/block';
export type { ProjectSecurity, RequestPassword } from './security/block';
export { ExpiredError, WrongPasswordError, PasswordCancelledError } from './security/errors';
export { computeExpiry } from './security/expiry';
export type { ExpiryUnit } from './security/expiry';

export { useExportOptions, usePasswordPrompt } from './dialogs/hooks';
export { PasswordDialog } from './dialogs/PasswordDialog';
export type { PasswordDialogProps } from './dialogs/PasswordDialog';
export { LockedFileDialog } from './dialogs/LockedFileDialog';
export { useImportPasswordPrompt, PasswordPromptDialog, passwordPromptError } from './dialogs/importPasswordPrompt';
export type { ExportOptionsDefaults, ExportOptionsResult } from './dialogs/exportOptionsForm';

// The names the launcher and the whiteboard know these by.
export { useExportOptions as useProjectExportOptions } from './dialogs/hooks';
export { PasswordDialog as ProjectExportDialog } from './dialogs/PasswordDialog';

import { FILE_EXTENSION as SCREENSHOT_EXTENSION } from './screenshotFile';
import { VIDEO_FILE_EXTENSION as VIDEO_EXTENSION } from './videoFile';
import { FILE_EXTENSION as WHITEBOARD_EXTENSION } from './whiteboardFile';

/** The extensions of all three kinds, for the launcher's one-filter open dialog. */
export const PROJECT_EXTENSIONS = [WHITEBOARD_EXTENSION, SCREENSHOT_EXTENSION, VIDEO_EXTENSION] as const;
export { importFailure } from './importFailure';
export { useProjectFileActions } from './dialogs/useProjectFileActions';
