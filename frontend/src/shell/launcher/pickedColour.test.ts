import { describe, expect, it, vi } from 'vitest';
import { testStore } from '../../engine/store/testing';
import { createEyedropper } from '../modes';
import { createFlowStore, type FlowFields } from '../../capture/flow';
import { applyPickedColour } from './pickedColour';

describe('the launcher colour pick', () => {
  it('makes the colour the default of every editor tool, shapes with a 2 px solid border', () => {
    const store = testStore('editor');
    applyPickedColour(store, '#ab12cd');
    const s = store.getState();
    expect(s.defaults.fill).toEqual({ color: '#ab12cd', type: 'solid' });
    expect(s.defaults.border).toEqual({
      fill: { color: '#ab12cd', type: 'solid' },
      width: 2,
      type: 'solid',
      roundness: 8,
    });
    expect([
      s.penDefaults.color,
      s.highlighterDefaults.color,
      s.lineDefaults.color,
      s.arrowDefaults.color,
      s.textDefaults.color,
    ]).toEqual(Array(5).fill('#ab12cd'));
  });

  const selection = { data: '', width: 1, height: 1, mode: 'rectangle' as const };
  it.each<[string, Partial<FlowFields>, string[]]>([
    ['idle', {}, ['#112233']],
    ['a capture running', { activity: { kind: 'grabbing' } }, []],
    ['selecting', { activity: { kind: 'selecting', mode: 'rectangle', quick: false, veil: false, selection } }, []],
    ['a finished selection still on the screen', { activity: { kind: 'finishing', quick: false, selection } }, []],
    ['scroll capturing', { activity: { kind: 'scrolling' } }, []],
  ])('while %s', async (_, state, colours) => {
    const pick = vi.fn(async () => '#112233');
    const seen: string[] = [];
    await createEyedropper(createFlowStore(state), pick)((c) => seen.push(c));
    expect(seen).toEqual(colours);
    expect(pick).toHaveBeenCalledTimes(colours.length);
  });

  it('a cancelled pick calls nothing; a failed one says so', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const seen: string[] = [];
    await createEyedropper(createFlowStore(), async () => null)((c) => seen.push(c));
    await createEyedropper(createFlowStore(), async () => {
      throw 'Eyedropper already active';
    })((c) => seen.push(c));
    expect(seen).toEqual([]);
    expect(error).toHaveBeenCalledWith('Eyedropper failed:', 'Eyedropper already active');
    error.mockRestore();
  });
});
