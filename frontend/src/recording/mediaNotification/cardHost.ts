// The card window's life. Building the window and loading its page costs far more than a card,
// so a dismissed card leaves its window parked: hidden, and emptied before it hides. The back end
// announces the next card to the parked page, which draws it while hidden and only then shows the
// window: a shown window holds either nothing or the card it was shown for, never an older one.
import type { PendingNotification } from '../../core';

export interface CardWindow {
  pending(): Promise<PendingNotification | null>;
  show(): Promise<unknown>;
  hide(): Promise<unknown>;
  close(): Promise<unknown>;
  /** Resolves once what the page holds now is on the screen (or soon, when no frame comes). */
  painted(): Promise<void>;
  error(message: string, cause: unknown): void;
}

/** One card as the page draws it; `serial` tells a new card from the one before. */
export interface DrawnCard {
  card: PendingNotification;
  serial: number;
}

/** `draw` resolves once the page's content is the card given (nothing for null). */
export function createCardHost(win: CardWindow, draw: (card: DrawnCard | null) => Promise<void>) {
  // Bumped by every card and every dismissal: a step that finds it moved on was overtaken.
  let generation = 0;
  const quietly = (op: () => Promise<unknown>) => void op().catch(() => undefined);

  const present = async (mine: number, onNothing: () => Promise<unknown>) => {
    let card: PendingNotification | null;
    try {
      card = await win.pending();
    } catch (error) {
      win.error('Failed to load pending media notification:', error);
      if (mine === generation) quietly(win.close);
      return;
    }
    if (mine !== generation) return;
    if (!card) {
      quietly(onNothing);
      return;
    }
    await draw({ card, serial: mine });
    if (mine === generation) quietly(win.show);
  };

  return {
    /** The page has loaded: the card it was built for, or no window at all. */
    start: () => present(generation, win.close),
    /** The back end put a new card in for this (parked) window. */
    async newCard() {
      const mine = ++generation;
      await draw(null);
      await present(mine, win.hide);
    },
    /** The card ran out or was closed: the window empties, then parks. */
    async dismissed() {
      const mine = ++generation;
      await draw(null);
      await win.painted();
      if (mine === generation) quietly(win.hide);
    },
  };
}
