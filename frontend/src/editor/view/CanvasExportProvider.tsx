// The one export handle the editor canvas offers; export and copy actions ask it first.
import { createContext, useContext, useMemo, useRef, type ReactNode } from 'react';

type CanvasExportFormat = 'png' | 'jpeg';

interface CanvasExportHandle {
  exportToDataURL(format: CanvasExportFormat): string | null;
}

export interface CanvasExportValue {
  register(handle: CanvasExportHandle | null): void;
  exportScreenshot(format: CanvasExportFormat): string | null;
}

const CanvasExportContext = createContext<CanvasExportValue | null>(null);

export function CanvasExportProvider({ children }: { children?: ReactNode }) {
  // A handle, not rendered state: registering never re-renders anything.
  const handle = useRef<CanvasExportHandle | null>(null);
  const value = useMemo<CanvasExportValue>(
    () => ({
      register: (h) => {
        handle.current = h;
      },
      exportScreenshot: (format) => handle.current?.exportToDataURL(format) ?? null,
    }),
    [],
  );
  return <CanvasExportContext.Provider value={value}>{children}</CanvasExportContext.Provider>;
}

/** Null outside the provider. */
export const useCanvasExport = (): CanvasExportValue | null => useContext(CanvasExportContext);
