export * from './textEditing';
export { InlineTextToolbar, type InlineTextToolbarProps } from './InlineTextToolbar';
export { TextItemEditor, ShapeTextEditor, type TextItemEditorProps, type ShapeTextEditorProps } from './TextEditors';
