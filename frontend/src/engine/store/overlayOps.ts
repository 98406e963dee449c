// Spotlights and zoom insets of the editor store: complete records given by the caller.
import type { Spotlight, ZoomInset } from '../model';
import type { ItemStoreCore, Recording } from './itemStore';

export type ListUpdate<T> = readonly T[] | ((current: readonly T[]) => readonly T[]);

const resolve = <T>(update: ListUpdate<T>, current: readonly T[]): readonly T[] =>
  typeof update === 'function' ? update(current) : update;

const patchById = <T extends { id: string }>(list: readonly T[], id: string, changes: Partial<T>): readonly T[] =>
  list.map((entry) => (entry.id === id ? { ...entry, ...changes } : entry));

export const addSpotlight = (core: ItemStoreCore, spotlight: Spotlight) =>
  core.change({ spotlights: [...core.getState().spotlights, spotlight] }, 'record');

export const updateSpotlight = (core: ItemStoreCore, id: string, changes: Partial<Spotlight>, history: Recording) =>
  core.change({ spotlights: patchById(core.getState().spotlights, id, changes) }, history);

export const removeSpotlight = (core: ItemStoreCore, id: string) =>
  core.change({ spotlights: core.getState().spotlights.filter((s) => s.id !== id) }, 'record');

export const setSpotlights = (core: ItemStoreCore, update: ListUpdate<Spotlight>, history: Recording) =>
  core.change({ spotlights: resolve(update, core.getState().spotlights) }, history);

export const addZoom = (core: ItemStoreCore, zoom: ZoomInset) =>
  core.change({ zooms: [...core.getState().zooms, zoom] }, 'record');

export const updateZoom = (core: ItemStoreCore, id: string, changes: Partial<ZoomInset>, history: Recording) =>
  core.change({ zooms: patchById(core.getState().zooms, id, changes) }, history);

export const removeZoom = (core: ItemStoreCore, id: string) =>
  core.change({ zooms: core.getState().zooms.filter((z) => z.id !== id) }, 'record');

export const setZooms = (core: ItemStoreCore, update: ListUpdate<ZoomInset>, history: Recording) =>
  core.change({ zooms: resolve(update, core.getState().zooms) }, history);
