import { describe, expect, it, vi } from 'vitest';
import { createRef } from 'react';
import { renderToString } from 'react-dom/server';
import type { StrokeOptionsPopoverProps } from '../../engine/strokes';
import { StrokePanels, type StrokePanelsProps } from './StrokePanels';

// The engine's panel portals into the document, which a server render has not got; record what
// the overlay asks of it instead.
const shown: StrokeOptionsPopoverProps[] = [];
vi.mock('../../engine/strokes', () => ({
  StrokeOptionsPopover: (props: StrokeOptionsPopoverProps) => {
    shown.push(props);
    return null;
  },
}));

const penAnchor = { x: 600, y: -40, width: 36, height: 36 };
const avoidRect = { x: 400, y: -52, width: 480, height: 60 };

function panelFor(over: Partial<StrokePanelsProps>) {
  shown.length = 0;
  const props: StrokePanelsProps = {
    tool: 'pen',
    rotating: false,
    chromeHidden: false,
    shapeMenuOpen: false,
    penPanelVisible: true,
    penAnchorHidden: false,
    penAnchor,
    avoidRect,
    anchorRef: createRef<HTMLElement>(),
    onClosePen: vi.fn(),
    ...over,
  };
  renderToString(<StrokePanels {...props} />);
  expect(shown.length).toBeLessThanOrEqual(1);
  return { panel: shown[0] ?? null, props };
}

describe('overlay stroke panels', () => {
  it('shows the pen panel by the pen button, clear of the tool bar, and closing it hides it', () => {
    const { panel, props } = panelFor({});
    expect(panel).toMatchObject({ mode: 'drawing', variant: 'editor', anchorRect: penAnchor, avoidRect });
    // Measuring its anchor at every display frame kept the open overlay busy while idle.
    expect(panel?.followAnchor).toBe(false);
    expect(panel?.anchorRef).toBe(props.anchorRef);
    expect(props.onClosePen).not.toHaveBeenCalled();
    panel?.onClose?.();
    expect(props.onClosePen).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Partial<StrokePanelsProps>]>([
    ['the panel was closed', { penPanelVisible: false }],
    ['the tool bar is moving', { penAnchorHidden: true }],
    ['the shape menu is open', { shapeMenuOpen: true }],
    ['something is being rotated', { rotating: true }],
    ['another tool is chosen', { tool: 'shapes' }],
  ])('shows no pen panel while %s', (_why, over) => {
    expect(panelFor(over).panel).toBeNull();
  });

  it('keeps the pen panel through a capture, whose preparation closes it itself', () => {
    expect(panelFor({ chromeHidden: true }).panel).not.toBeNull();
  });

  it('shows the highlighter panel unanchored, whatever the pen panel state, but not while hidden or rotating', () => {
    const { panel } = panelFor({ tool: 'highlighter', penPanelVisible: false, shapeMenuOpen: true });
    expect(panel).toMatchObject({ mode: 'drawing', variant: 'editor', followAnchor: false });
    expect([panel?.anchorRect, panel?.anchorRef, panel?.onClose]).toEqual([undefined, undefined, undefined]);
    expect(panelFor({ tool: 'highlighter', chromeHidden: true }).panel).toBeNull();
    expect(panelFor({ tool: 'highlighter', rotating: true }).panel).toBeNull();
  });
});
