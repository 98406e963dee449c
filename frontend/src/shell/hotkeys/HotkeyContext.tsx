// The one hotkey table of the main window: loaded from web storage at mount, stored on every
// change, registered with the shell, suspended while the Settings dialog records combinations.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { emit } from '../../core/api';
import { isInShell } from '../../core/transport';
import { globalShortcut } from '../../core/plugins';
import { idle } from '../preload';
import { createShortcutRegistrar, type ShortcutPort, type ShortcutRegistrar } from './registrar';
import { loadHotkeys, pageStorage, saveHotkeys, type HotkeyEntry, type KeyValueStorage } from './table';

export interface HotkeyContextValue {
  hotkeys: HotkeyEntry[];
  applyHotkeys(table: HotkeyEntry[]): Promise<void>;
  unregisterAllShortcuts(): Promise<void>;
  reregisterShortcuts(): Promise<void>;
  isSettingsOpen: boolean;
  openSettings(): void;
  closeSettings(): void;
}

const HotkeyContext = createContext<HotkeyContextValue | null>(null);

/** The shell's global-shortcut plug-in, or null outside the shell. */
export const shellShortcutPort = (): ShortcutPort | null =>
  isInShell()
    ? {
        register: (accelerator, handler) => globalShortcut.register(accelerator, handler),
        unregister: globalShortcut.unregister,
        unregisterAll: globalShortcut.unregisterAll,
        emit,
      }
    : null;

export interface HotkeyProviderProps {
  children?: ReactNode;
  /** Tests hand in their own storage and registrar. */
  storage?: KeyValueStorage | null;
  registrar?: ShortcutRegistrar;
}

export function HotkeyProvider({ children, storage, registrar: given }: HotkeyProviderProps) {
  const [registrar] = useState(() => given ?? createShortcutRegistrar(shellShortcutPort));
  const [store] = useState(() => (storage === undefined ? pageStorage() : storage));
  const [hotkeys, setHotkeys] = useState<HotkeyEntry[] | null>(null);
  const [isSettingsOpen, setSettingsOpen] = useState(false);

  useEffect(() => {
    const table = loadHotkeys(store);
    setHotkeys(table);
    // Start-up registration waits for an idle moment: the launcher's first paint comes first.
    void registrar.registerTable(table, idle());
  }, [store, registrar]);

  useEffect(() => {
    if (hotkeys) saveHotkeys(store, hotkeys);
  }, [store, hotkeys]);

  const current = hotkeys;
  const applyHotkeys = useCallback(
    async (table: HotkeyEntry[]) => {
      setHotkeys(table);
      await registrar.registerTable(table);
    },
    [registrar],
  );
  const reregisterShortcuts = useCallback(
    () => registrar.registerTable(current ?? loadHotkeys(null)),
    [registrar, current],
  );
  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);
  const value = useMemo<HotkeyContextValue>(
    () => ({
      hotkeys: current ?? loadHotkeys(null),
      applyHotkeys,
      unregisterAllShortcuts: registrar.unregisterAll,
      reregisterShortcuts,
      isSettingsOpen,
      openSettings,
      closeSettings,
    }),
    [current, applyHotkeys, registrar, reregisterShortcuts, isSettingsOpen, openSettings, closeSettings],
  );
  return <HotkeyContext.Provider value={value}>{children}</HotkeyContext.Provider>;
}

export function useHotkeys(): HotkeyContextValue {
  const value = useContext(HotkeyContext);
  if (!value) throw new Error('useHotkeys must be used within a HotkeyProvider');
  return value;
}
