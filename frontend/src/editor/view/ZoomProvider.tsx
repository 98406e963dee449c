// The editor's zoom level and pan, shared by the view, its zoom control and its keys.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { clampZoom, MAX_ZOOM, MIN_ZOOM, stepZoom, ZOOM_STEP } from './zoom';

export interface ZoomValue {
  zoomLevel: number;
  setZoomLevel(z: number): void;
  panX: number;
  panY: number;
  setPan(x: number, y: number): void;
  resetPan(): void;
  zoomIn(): void;
  zoomOut(): void;
  resetZoom(): void;
  minZoom: number;
  maxZoom: number;
  zoomStep: number;
}

const ZoomContext = createContext<ZoomValue | null>(null);

export function ZoomProvider({ children }: { children?: ReactNode }) {
  const [zoomLevel, setLevel] = useState(1);
  const [pan, setPanState] = useState({ x: 0, y: 0 });
  const setZoomLevel = useCallback((z: number) => {
    const next = clampZoom(z);
    setLevel(next);
    if (next === 1) setPanState({ x: 0, y: 0 });
  }, []);
  const value = useMemo<ZoomValue>(
    () => ({
      zoomLevel,
      setZoomLevel,
      panX: pan.x,
      panY: pan.y,
      setPan: (x, y) => setPanState({ x, y }),
      resetPan: () => setPanState({ x: 0, y: 0 }),
      zoomIn: () => setZoomLevel(stepZoom(zoomLevel, 'in')),
      zoomOut: () => setZoomLevel(stepZoom(zoomLevel, 'out')),
      resetZoom: () => {
        setLevel(1);
        setPanState({ x: 0, y: 0 });
      },
      minZoom: MIN_ZOOM,
      maxZoom: MAX_ZOOM,
      zoomStep: ZOOM_STEP,
    }),
    [zoomLevel, pan, setZoomLevel],
  );
  return <ZoomContext.Provider value={value}>{children}</ZoomContext.Provider>;
}

export function useZoom(): ZoomValue {
  const value = useContext(ZoomContext);
  if (!value) throw new Error('useZoom must be used within a ZoomProvider');
  return value;
}
