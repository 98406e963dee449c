export { CompactMode, launcherPlaced } from './CompactMode';
export { AppImage, EmptyState, Logo } from './AppImage';
export { openProjectFile } from './openProjectFile';
export type { ProjectDecoders, ProjectOpenerDeps, ProjectUnpacker } from './openProjectFile';
