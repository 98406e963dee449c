import { describe, expect, it } from 'vitest';
import { renderToString } from 'react-dom/server';
import { ToolProvider, useTool, useWhiteboardTool } from './ToolContext';

function EditorTool() {
  const { selectedTool, spotlightSettings } = useTool();
  return <i>{`${selectedTool}/${spotlightSettings.dimOpacity}`}</i>;
}

function WhiteboardTool() {
  const value = useWhiteboardTool();
  return <i>{`${value.selectedTool}/${'spotlightSettings' in value}`}</i>;
}

describe('tool providers', () => {
  it.each([EditorTool, WhiteboardTool])('a hook outside its provider throws', (Consumer) => {
    expect(() => renderToString(<Consumer />)).toThrow('useTool must be used within a ToolProvider');
  });

  it('the two instances are separate and only the editor has spotlight settings', () => {
    const html = renderToString(
      <ToolProvider>
        <ToolProvider kind="whiteboard">
          <EditorTool />|<WhiteboardTool />
        </ToolProvider>
      </ToolProvider>,
    );
    expect(html).toBe('<i>select/60</i>|<i>select/false</i>');
  });
});
