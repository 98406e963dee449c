export * from './textEditing';
export { InlineTextToolbar, type InlineTextToolbarProps } from './InlineTextToolbar';
