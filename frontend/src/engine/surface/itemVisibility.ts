// Which items a surface draws: all of them, unless a host narrows it (a recording being annotated
// shows only the items timed to be visible at its current time).
import { createContext, useContext } from 'react';

type ItemShown = (id: string) => boolean;

export const ItemVisibility = createContext<ItemShown | null>(null);

export const useItemVisibility = (): ItemShown | null => useContext(ItemVisibility);
