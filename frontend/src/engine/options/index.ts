export * from './itemOptions';
export * from './palettes';
export { ShapeOptionsPopover, type ShapeOptionsPopoverProps } from './ShapeOptionsPopover';
export { ArrowOptionsPopover, type ArrowOptionsPopoverProps } from './ArrowOptionsPopover';
export { LineOptionsPopover, type LineOptionsPopoverProps } from './LineOptionsPopover';
