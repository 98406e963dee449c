// The item store's core: state, counters, history, undo and redo, modes. The operations that
// callers use are built on it in the neighbouring modules and gathered in `createItemStore`.
import {
  allDrawables,
  initialToolDefaults,
  makeItemId,
  nextIdCounter,
  nextZIndexCounter,
  type Drawable,
} from '../model';
import type { ItemStoreOptions, StoreConfig } from './config';
import { deepFreeze, FREEZE_RECORDS } from '../model/freeze';
import { ITEM_LIST_KEYS } from '../model';
import { canRedo, canUndo, listsAt, recordStep, startHistory, type History } from './history';
import {
  EMPTY_LISTS,
  NO_SELECTION,
  type ItemStoreState,
  type StoreListKey,
  type StoreLists,
  type StoreMode,
} from './state';

type ListHistory = History<StoreLists>;

/** What a mode leaves behind when the store switches away from it. */
interface ParkedState {
  lists: Partial<StoreLists>;
  zCounter: number;
  history: ListHistory;
}

/** Whether a change of the store records an undo step: every change says so. */
export type Recording = 'record' | 'skip';

type Listener = () => void;

const FROZEN_KEYS: readonly (keyof ItemStoreState)[] = [...ITEM_LIST_KEYS, 'spotlights', 'zooms'];

function freezeLists(patch: Partial<ItemStoreState>): void {
  for (const key of FROZEN_KEYS) {
    const list = patch[key] as readonly object[] | undefined;
    if (list) for (const record of list) deepFreeze(record);
  }
}

const defaultAfterEvent = (task: () => void) => void setTimeout(task, 0);

export class ItemStoreCore {
  readonly config: StoreConfig;
  private readonly now: () => number;
  private readonly afterEvent: (task: () => void) => void;
  readonly options: ItemStoreOptions;

  private state: ItemStoreState;
  private idCounter = 1;
  private zCounter = 1;
  private history: ListHistory;
  private restoring = false;
  private batching = 0;
  private batchedStep = false;
  private readonly parked: Partial<Record<StoreMode, ParkedState>> = {};
  private readonly listeners = new Set<Listener>();
  private readonly listsListeners = new Set<(lists: StoreLists) => void>();
  private orderCache: { key: readonly unknown[]; order: Drawable[] } | null = null;

  constructor(config: StoreConfig, options: ItemStoreOptions = {}) {
    this.config = config;
    this.options = options;
    this.now = options.now ?? Date.now;
    this.afterEvent = options.afterEvent ?? defaultAfterEvent;
    this.history = startHistory(EMPTY_LISTS, config.snapshotKeys);
    this.state = {
      ...EMPTY_LISTS,
      ...NO_SELECTION,
      ...initialToolDefaults(),
      selectedIds: new Set(),
      isDrawing: false,
      isDragging: false,
      isRotating: false,
      isEditingShapeText: false,
      canUndo: false,
      canRedo: false,
      mode: 'editor',
    };
  }

  readonly getState = (): ItemStoreState => this.state;

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Told after every change of the lists (the spatial index follows through it). */
  subscribeLists(listener: (lists: StoreLists) => void): () => void {
    this.listsListeners.add(listener);
    listener(this.state);
    return () => this.listsListeners.delete(listener);
  }

  /** Replaces fields of the state; with 'record', then records one undo step. */
  change(patch: Partial<ItemStoreState>, history: Recording): void {
    if (FREEZE_RECORDS) freezeLists(patch);
    const before = this.state;
    this.state = { ...before, ...patch };
    if (history === 'record') this.addStep();
    this.publish(before);
  }

  /** Records one undo step of the lists as they stand now. */
  recordStep(): void {
    const before = this.state;
    this.addStep();
    this.publish(before);
  }

  /**
   * Runs `body` with the steps its operations would record taken together: one step at its end,
   * so one undo takes back all of it and one redo brings all of it back.
   */
  asOneStep<T>(body: () => T): T {
    this.batching++;
    try {
      return body();
    } finally {
      this.batching--;
      if (this.batching === 0 && this.batchedStep) {
        this.batchedStep = false;
        this.recordStep();
      }
    }
  }

  private addStep(): void {
    if (this.restoring) return;
    if (this.batching > 0) {
      this.batchedStep = true;
      return;
    }
    const history = recordStep(this.history, this.state, this.config.snapshotKeys, {
      limit: this.config.historyLimit,
      skipUnchanged: this.config.skipUnchangedSteps,
    });
    if (history === this.history) return;
    this.history = history;
    this.state = { ...this.state, canUndo: canUndo(history), canRedo: canRedo(history) };
  }

  get historyIndex(): number {
    return this.history.index;
  }

  get historyLength(): number {
    return this.history.snapshots.length;
  }

  /** A new "drawable_" id; the id counter moves on. */
  generateId(): string {
    return makeItemId(this.idCounter++, this.now());
  }

  /** The zIndex of a new item; the counter moves on. */
  takeZIndex(): number {
    return this.zCounter++;
  }

  get zIndexCounter(): number {
    return this.zCounter;
  }

  /** Raises the zIndex counter so that the next item lies above `z`. */
  raiseZIndexCounterAbove(z: number): void {
    this.zCounter = Math.max(this.zCounter, Math.floor(z) + 1);
  }

  /** Every item of the store, bottom first; recomputed only when a list changed. */
  drawables(): Drawable[] {
    const key = this.config.itemListKeys.map((k) => this.state[k]);
    const cached = this.orderCache;
    if (cached && cached.key.every((list, i) => list === key[i])) return cached.order;
    const order = allDrawables(this.state);
    this.orderCache = { key, order };
    return order;
  }

  undo(): void {
    if (this.history.index > 0) this.restore(this.history.index - 1);
  }

  redo(): void {
    if (this.history.index < this.history.snapshots.length - 1) this.restore(this.history.index + 1);
  }

  private restore(index: number): void {
    this.restoring = true;
    this.history = { ...this.history, index };
    const lists = listsAt(this.history, index, this.config.snapshotKeys);
    this.change({ ...lists, ...NO_SELECTION, canUndo: canUndo(this.history), canRedo: canRedo(this.history) }, 'skip');
    // Reactions to the restored lists run within the same event and must not record new steps.
    this.afterEvent(() => {
      this.restoring = false;
    });
  }

  /** True while undo or redo is being applied. */
  get isRestoring(): boolean {
    return this.restoring;
  }

  /** Empties the item lists and the history; the id counter goes on, spotlights and zooms stay. */
  clearAllShapes(): void {
    const emptied: Partial<StoreLists> = {};
    for (const key of this.config.itemListKeys) emptied[key] = [];
    this.zCounter = 1;
    this.change({ ...emptied, ...NO_SELECTION }, 'skip');
    this.resetHistory();
  }

  /** Takes loaded lists as the store's content and as the only snapshot. */
  load(lists: Partial<StoreLists>): void {
    const loaded: Partial<StoreLists> = {};
    for (const key of this.config.itemListKeys) (loaded as Record<string, unknown>)[key] = lists[key] ?? [];
    const items = this.config.itemListKeys.flatMap((key) => loaded[key] as readonly Drawable[]);
    this.zCounter = nextZIndexCounter(items);
    this.idCounter = nextIdCounter(items);
    this.change({ ...loaded, ...NO_SELECTION, selectedIds: new Set() }, 'skip');
    // Spotlights and zooms of the editor stay on screen but are not part of the loaded state.
    this.resetHistory({ ...this.state, spotlights: [], zooms: [] });
  }

  /**
   * Parks the current content with its history under the current mode and brings back the
   * target mode's, or starts it empty. Answers whether a parked state came back (or the mode was
   * already current).
   */
  switchToMode(mode: StoreMode): boolean {
    if (mode === this.state.mode) return true;
    const lists: Partial<StoreLists> = {};
    for (const key of this.config.snapshotKeys) (lists as Record<string, unknown>)[key] = this.state[key];
    this.parked[this.state.mode] = { lists, zCounter: this.zCounter, history: this.history };

    const target = this.parked[mode];
    delete this.parked[mode];
    const restoredLists: Partial<StoreLists> = {};
    for (const key of this.config.snapshotKeys)
      (restoredLists as Record<string, unknown>)[key] = target?.lists[key] ?? [];
    this.zCounter = target?.zCounter ?? 1;
    this.history = target?.history ?? startHistory(EMPTY_LISTS, this.config.snapshotKeys);
    this.change(
      {
        ...restoredLists,
        ...NO_SELECTION,
        selectedIds: new Set(),
        mode,
        canUndo: canUndo(this.history),
        canRedo: canRedo(this.history),
      },
      'skip',
    );
    return target !== undefined;
  }

  private resetHistory(lists: StoreLists = EMPTY_LISTS): void {
    this.history = startHistory(lists, this.config.snapshotKeys);
    this.change({ canUndo: false, canRedo: false }, 'skip');
  }

  private publish(before: ItemStoreState): void {
    if (before === this.state) return;
    const listsChanged = this.config.snapshotKeys.some((key: StoreListKey) => before[key] !== this.state[key]);
    if (listsChanged) for (const listener of this.listsListeners) listener(this.state);
    for (const listener of this.listeners) listener();
  }
}
