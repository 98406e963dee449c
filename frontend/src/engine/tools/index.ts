export * from './toolState';
export { ToolProvider, useTool, useWhiteboardTool, useEditorPanelRules } from './ToolContext';
export type {
  ToolActions,
  EditorToolActions,
  EditorToolValue,
  WhiteboardToolValue,
  ToolProviderProps,
} from './ToolContext';
