import { describe, expect, it } from 'vitest';
import { renderToString } from 'react-dom/server';
import { ToolProvider, useTool, useToolOf, useWhiteboardTool } from './ToolContext';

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

  it('useToolOf reads the instance of the kind it is given', () => {
    const Of = ({ kind }: { kind: 'editor' | 'whiteboard' }) => (
      <i>{`${kind}:${'spotlightSettings' in useToolOf(kind)}`}</i>
    );
    const html = renderToString(
      <ToolProvider>
        <ToolProvider kind="whiteboard">
          <Of kind="editor" />|<Of kind="whiteboard" />
        </ToolProvider>
      </ToolProvider>,
    );
    expect(html).toBe('<i>editor:true</i>|<i>whiteboard:false</i>');
    expect(() => renderToString(<Of kind="editor" />)).toThrow('useTool must be used within a ToolProvider');
  });
});
