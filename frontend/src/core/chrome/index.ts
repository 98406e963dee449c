// The pieces both title bars (the editor's and the whiteboard's) are made of. Each bar keeps its
// own look; these carry the behaviour so a fix lands in both.
export { useOutsidePress } from './useOutsidePress';
export { ShortcutChips, shortcutChips } from './ShortcutChips';
export { WindowButtons } from './WindowButtons';
export { barButtonOf, type BarButtonComponent } from './BarButton';
export { CaptureMenu, type CaptureId, type CaptureMenuLook } from './CaptureMenu';
export { WatermarkToggle } from './WatermarkToggle';
