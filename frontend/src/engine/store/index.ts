export { createItemStore, type ItemStore } from './createItemStore';
export type { ItemStoreOptions, ConnectorReattacher, StoreConfig } from './config';
export { EDITOR_STORE_CONFIG, WHITEBOARD_STORE_CONFIG } from './config';
export type { ItemValues } from './itemOps';
export type { ListUpdate } from './overlayOps';
export { isNumberCallout, nextCalloutNumber, renumberCallouts } from './callouts';
export { detachConnectors } from './connectorLinks';
export * from './constants';
export * from './state';
