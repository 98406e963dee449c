// What the whiteboard takes from the main window that hosts it: the capture flow's actions, the
// hotkey table, the settings and the app options. The root fills it in; tests give their own.
import { createContext, useContext, type ReactNode } from 'react';
import type { ExpiryUnit } from '../projects';

export type CaptureMenuId = 'fullshot' | 'multiscreen' | 'custom' | 'circle' | 'lasso' | 'scrolling';

export interface WhiteboardHost {
  capture: Record<CaptureMenuId, () => Promise<void> | void>;
  switchToCompactMode(): Promise<void> | void;
  switchBackToEditor(): Promise<void> | void;
  startScreenAnnotation(options: { preserveCurrentWindow: boolean }): Promise<void> | void;
  isScreenAnnotationOpen: boolean;
  appMode: string;
  /** The shortcut in force for a hotkey id; empty for none. */
  shortcutOf(id: string): string;
  openSettings(): void;
  options: {
    lockNewExportsByDefault: boolean;
    defaultLockExpiration?: { value: number; unit: ExpiryUnit } | null;
  };
}

const HostContext = createContext<WhiteboardHost | null>(null);

export function WhiteboardHostProvider({ host, children }: { host: WhiteboardHost; children: ReactNode }) {
  return <HostContext.Provider value={host}>{children}</HostContext.Provider>;
}

export function useWhiteboardHost(): WhiteboardHost {
  const host = useContext(HostContext);
  if (!host) throw new Error('useWhiteboardHost must be used within a WhiteboardHostProvider');
  return host;
}
