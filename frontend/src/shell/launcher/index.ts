export { CompactMode } from './CompactMode';
export { AppImage, EmptyState, Logo } from './AppImage';
export { openProjectFile, PROJECT_EXTENSIONS } from './openProjectFile';
export type { ProjectDecoders, ProjectOpenerDeps } from './openProjectFile';
