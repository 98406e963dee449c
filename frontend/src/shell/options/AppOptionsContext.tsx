// React access to the app options holder. Without a provider the defaults apply and updates do
// nothing, which is what pages other than the main window get.
import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { call } from '../../core/commands';
import { isInShell } from '../../core/transport';
import { pageStorage, type KeyValueStorage } from '../hotkeys';
import { idle } from '../preload';
import { DEFAULT_APP_OPTIONS, type AppOptions } from './appOptions';
import { createAppOptionsHolder, type AppOptionsHolder, type AutostartPort } from './holder';

export interface AppOptionsValue {
  settings: AppOptions;
  updateSettings(changes: Partial<AppOptions>): void;
}

const fallback: AppOptionsValue = { settings: DEFAULT_APP_OPTIONS, updateSettings: () => undefined };
const HolderContext = createContext<AppOptionsHolder | null>(null);

const shellAutostart: AutostartPort = {
  isEnabled: () => call('is_autostart_enabled'),
  setEnabled: (enable) => call('set_autostart', { enable }),
};

export interface AppOptionsProviderProps {
  children?: ReactNode;
  holder?: AppOptionsHolder;
  storage?: KeyValueStorage | null;
}

export function AppOptionsProvider({ children, holder: given, storage }: AppOptionsProviderProps) {
  const [holder] = useState(
    () =>
      given ??
      createAppOptionsHolder(storage === undefined ? pageStorage() : storage, isInShell() ? shellAutostart : null),
  );
  useEffect(() => void idle().then(() => holder.syncAutostart()), [holder]);
  return <HolderContext.Provider value={holder}>{children}</HolderContext.Provider>;
}

const noSubscription = () => () => undefined;

export function useAppOptions(): AppOptionsValue {
  const holder = useContext(HolderContext);
  const settings = useSyncExternalStore(
    holder?.subscribe ?? noSubscription,
    holder?.get ?? (() => DEFAULT_APP_OPTIONS),
    holder?.get ?? (() => DEFAULT_APP_OPTIONS),
  );
  return useMemo(() => (holder ? { settings, updateSettings: holder.update } : fallback), [holder, settings]);
}
