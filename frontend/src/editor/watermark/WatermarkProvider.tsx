// The editor's and the whiteboard's copies of the watermark settings. The whiteboard copy sits
// inside the editor copy; each consumer asks for the kind it wants and gets the nearest one.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  DEFAULT_WATERMARK_SETTINGS,
  DEFAULT_WHITEBOARD_WATERMARK_SETTINGS,
  mergeWatermarkSettings,
  type WatermarkSettings,
} from './settings';
import { loadWatermarkSettings, pageStorage, saveWatermarkSettings, type SettingsStorage } from './storage';

export interface WatermarkValue {
  settings: WatermarkSettings;
  /** Merged into the settings; numbers are kept inside the dialog's ranges. */
  updateSettings: (partial: Partial<WatermarkSettings>) => void;
  resetToDefaults: () => void;
  isDialogOpen: boolean;
  openDialog: () => void;
  closeDialog: () => void;
}

export type WatermarkVariant = 'editor' | 'whiteboard';

const EditorWatermarkContext = createContext<WatermarkValue | null>(null);
const WhiteboardWatermarkContext = createContext<WatermarkValue | null>(null);

const OUTSIDE = 'useWatermark must be used within a WatermarkProvider';

export const defaultsOf = (variant: WatermarkVariant): Readonly<WatermarkSettings> =>
  variant === 'whiteboard' ? DEFAULT_WHITEBOARD_WATERMARK_SETTINGS : DEFAULT_WATERMARK_SETTINGS;

export interface WatermarkProviderProps {
  variant?: WatermarkVariant;
  /** Where settings live; the page's local storage unless a test gives its own. */
  storage?: SettingsStorage | null;
  children?: ReactNode;
}

export function WatermarkProvider({ variant = 'editor', storage, children }: WatermarkProviderProps) {
  const defaults = defaultsOf(variant);
  const store = useRef<SettingsStorage | null>(storage === undefined ? pageStorage() : storage);
  const [settings, setSettings] = useState<WatermarkSettings>(() => ({ ...defaults }));
  const [loaded, setLoaded] = useState(false);
  const [isDialogOpen, setDialogOpen] = useState(false);

  // Read once after mounting; neither copy re-reads the key while the page runs.
  useEffect(() => {
    setSettings(loadWatermarkSettings(store.current, defaults));
    setLoaded(true);
  }, [defaults]);

  useEffect(() => {
    if (loaded) saveWatermarkSettings(store.current, settings);
  }, [loaded, settings]);

  const updateSettings = useCallback(
    (partial: Partial<WatermarkSettings>) =>
      setSettings((current) => mergeWatermarkSettings({ ...current, ...partial }, current)),
    [],
  );
  const resetToDefaults = useCallback(() => setSettings({ ...defaults }), [defaults]);
  const openDialog = useCallback(() => setDialogOpen(true), []);
  const closeDialog = useCallback(() => setDialogOpen(false), []);

  const value = useMemo<WatermarkValue>(
    () => ({ settings, updateSettings, resetToDefaults, isDialogOpen, openDialog, closeDialog }),
    [settings, updateSettings, resetToDefaults, isDialogOpen, openDialog, closeDialog],
  );
  const Context = variant === 'whiteboard' ? WhiteboardWatermarkContext : EditorWatermarkContext;
  return <Context.Provider value={value}>{children}</Context.Provider>;
}

/** The editor copy. */
export function useWatermark(): WatermarkValue {
  const value = useContext(EditorWatermarkContext);
  if (!value) throw new Error(OUTSIDE);
  return value;
}

/** The whiteboard copy. */
export function useWhiteboardWatermark(): WatermarkValue {
  const value = useContext(WhiteboardWatermarkContext);
  if (!value) throw new Error(OUTSIDE);
  return value;
}

/** The copy of the given kind, for components that serve either. */
export function useWatermarkCopy(variant: WatermarkVariant): WatermarkValue {
  const editor = useContext(EditorWatermarkContext);
  const whiteboard = useContext(WhiteboardWatermarkContext);
  const value = variant === 'whiteboard' ? whiteboard : editor;
  if (!value) throw new Error(OUTSIDE);
  return value;
}
