// The editor's title bar: new captures, clear, settings and watermark, undo and redo, copy, the
// image and recording exports, project files, and the window buttons.
import { ChevronDown, Copy, Download, Redo2, Settings, Trash2, Undo2, Upload } from 'lucide-react';
import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { clipboard, desktopFiles, dialog, isInShell, Tooltip, useNotice } from '../../core';
import {
  barButtonOf,
  CaptureMenu,
  useOutsidePress,
  WatermarkToggle,
  WindowButtons,
  type CaptureId,
  type CaptureMenuLook,
} from '../../core/chrome';
import { EDITOR_LIST_KEYS } from '../../engine/kinds';
import { mapLists } from '../../engine/model';
import { useShapes } from '../../engine/store';
import {
  exportScreenshotProject,
  exportVideoAnnotationProject,
  importScreenshotProject,
  useProjectFileActions,
  type ExpiryUnit,
} from '../../projects';
import { exportAnnotatedRecording, isGifPath, saveOriginalRecording, type ItemTiming } from '../../recording';
import { theme } from '../../theme/tokens';
import {
  copyImageToClipboard,
  downloadImage,
  downloadPdfFromImageDataUrl,
  holdingKeys,
  type ExportFormat,
} from '../export';
import { useCanvasExport } from '../view';
import { hasWatermarkText, useWatermark } from '../watermark';
import {
  applyImportedProject,
  copyFromHeader,
  editorImage,
  exportFileName,
  type CanvasImageSource,
} from './headerActions';

/** A recording open in the annotator, as the title bar needs it. */
export interface AnnotatedRecording {
  filePath: string;
  durationMs: number | null;
  timings: ReadonlyMap<string, ItemTiming>;
  fps: number | null;
  close(): void;
}

const CAPTURE_IDS: readonly CaptureId[] = [
  'fullshot',
  'multiscreen',
  'custom',
  'circle',
  'lasso',
  'scrolling',
  'screen-annotation',
];

/** What the title bar takes from the main window that hosts it. */
export interface HeaderHost {
  screenshot: { dataUrl: string; width: number; height: number } | null;
  watermarkApplied: boolean;
  setWatermarkApplied(value: boolean): void;
  updateScreenshot(dataUrl: string, width: number, height: number): void;
  clearScreenshot(): void;
  switchToCompactMode(): Promise<void> | void;
  /** The capture menu's actions by hotkey id. */
  capture: Record<CaptureId, () => Promise<void>>;
  isScreenAnnotationOpen: boolean;
  /** The shortcut in force for a hotkey id; empty for none. */
  shortcutOf(id: string): string;
  isSettingsOpen: boolean;
  toggleSettings(): void;
  options: {
    defaultImageFormat: ExportFormat;
    confirmBeforeDelete: boolean;
    lockNewExportsByDefault: boolean;
    defaultLockExpiration?: { value: number; unit: ExpiryUnit } | null;
  };
  logo?: ReactNode;
}

export interface ScreenshotHeaderProps {
  host: HeaderHost;
  /** The editor canvas's own export, when it has registered one. */
  canvasImage?: CanvasImageSource;
  /** Set while a recording is annotated. */
  recording?: AnnotatedRecording | null;
}

export default function ScreenshotHeader({ host: flow, canvasImage, recording = null }: ScreenshotHeaderProps) {
  const store = useShapes();
  const watermark = useWatermark();
  const canvasExport = useCanvasExport();
  const canvasImageSource: CanvasImageSource =
    canvasImage ?? (canvasExport ? async (format) => canvasExport.exportScreenshot(format) : null);
  const { options, isSettingsOpen, shortcutOf } = flow;
  const { showNotice, notice } = useNotice();
  const files = useProjectFileActions('screenshot', {
    showNotice,
    defaults: { lock: options.lockNewExportsByDefault, expiration: options.defaultLockExpiration },
  });

  const [inShell, setInShell] = useState(false);
  useEffect(() => setInShell(isInShell()), []);
  const [exportOpen, setExportOpen] = useState(false);
  const [copyState, setCopyState] = useState<'idle' | 'done' | 'failed'>('idle');
  const exportRef = useOutsidePress(exportOpen, () => setExportOpen(false));

  const screenshot = flow.screenshot;
  const lists = mapLists(store, EDITOR_LIST_KEYS);
  const image = (format: ExportFormat) =>
    editorImage(format, {
      canvasImage: canvasImageSource,
      screenshotDataUrl: screenshot?.dataUrl ?? '',
      lists,
      watermarkSettings: watermark.settings,
      watermarkApplied: flow.watermarkApplied,
    });

  // Turning the stamp on needs its text; turning it off never does.
  const setWatermark = (on: boolean) => {
    if (!screenshot || on === flow.watermarkApplied) return;
    if (!on || hasWatermarkText(watermark.settings)) flow.setWatermarkApplied(on);
  };

  const exportImage = async (kind: ExportFormat | 'pdf') => {
    setExportOpen(false);
    if (!screenshot) return;
    try {
      const now = Date.now();
      // Rendered once the file is chosen; the notice stays while it renders.
      const rendered = (format: ExportFormat) => () => {
        showNotice('Exporting image…');
        return image(format);
      };
      await holdingKeys(async () => {
        if (kind === 'pdf') {
          await downloadPdfFromImageDataUrl(
            rendered('png'),
            exportFileName('pdf', now),
            screenshot.width,
            screenshot.height,
          );
        } else await downloadImage(rendered(kind), exportFileName(kind, now));
      });
    } catch (error) {
      // A save that did not happen is said: the user would look for the file.
      console.error('Export failed:', error);
      showNotice('Export failed.', 'error');
    }
  };

  const copy = async () => {
    const selected = store.selectedTextItemId ? store.textItems.find((t) => t.id === store.selectedTextItemId) : null;
    const ok = await copyFromHeader({
      selectedText: selected ? selected.text : null,
      hasScreenshot: screenshot !== null,
      image: () => image(options.defaultImageFormat),
      writeText: clipboard.writeText,
      copyImage: copyImageToClipboard,
    });
    setCopyState(ok ? 'done' : 'failed');
    setTimeout(() => setCopyState('idle'), 2000);
  };

  const clear = async () => {
    if (options.confirmBeforeDelete && !(await dialog.ask('Discard this screenshot and all annotations?'))) return;
    recording?.close();
    store.clearAllShapes();
    flow.clearScreenshot();
    await flow.switchToCompactMode();
  };

  const exportProject = async () => {
    if (!screenshot && !recording) return;
    await files.exportProject((protection) =>
      recording
        ? exportVideoAnnotationProject(
            {
              videoFilePath: recording.filePath,
              mediaKind: isGifPath(recording.filePath) ? 'gif' : 'video',
              durationMs: recording.durationMs,
              thumbnailDataUrl: screenshot?.dataUrl ?? null,
              ...lists,
              ...protection,
            },
            desktopFiles(),
          )
        : exportScreenshotProject(
            {
              screenshot: { dataUrl: screenshot!.dataUrl, width: screenshot!.width, height: screenshot!.height },
              ...lists,
              watermark: { isApplied: flow.watermarkApplied, settings: watermark.settings },
              ...protection,
            },
            desktopFiles(),
          ),
    );
  };

  const importProject = () =>
    files.importProject(async (requestPassword) => {
      const project = await importScreenshotProject(desktopFiles(), { requestPassword });
      if (project) {
        await applyImportedProject(project, {
          updateScreenshot: flow.updateScreenshot,
          loadItems: store.loadWhiteboardData,
          setWatermarkApplied: flow.setWatermarkApplied,
          updateWatermarkSettings: watermark.updateSettings,
        });
      }
    });

  const recordingKind = recording && isGifPath(recording.filePath) ? 'GIF' : 'Video';
  const windowButton = (label: string, onClick: () => void, icon: ReactNode) => (
    <BarButton key={label} label={label} disabled={!inShell} onClick={onClick}>
      {icon}
    </BarButton>
  );

  return (
    <header style={bar} {...(inShell ? { 'data-drag-region': true } : {})}>
      {flow.logo}
      <span style={productName}>Vantorel</span>
      <span style={divider} />
      <CaptureMenu
        look={captureLook}
        ids={CAPTURE_IDS}
        labelOf={(id) => (id === 'screen-annotation' && flow.isScreenAnnotationOpen ? 'Stop Annotation' : undefined)}
        shortcutOf={shortcutOf}
        onPick={(id) => void flow.capture[id]()}
      />
      <BarButton label="Clear Screenshot" onClick={() => void clear()}>
        <Trash2 size={16} />
      </BarButton>
      <span style={divider} />
      <BarButton label="Settings" pressed={isSettingsOpen} onClick={flow.toggleSettings}>
        <Settings size={16} />
      </BarButton>
      <WatermarkToggle
        Button={BarButton}
        on={flow.watermarkApplied}
        onChange={setWatermark}
        onSettings={watermark.openDialog}
        settingsLabel="Watermark Settings"
        ariaLabels={{ on: 'Stamp', off: 'No stamp', settings: 'Watermark' }}
        segment={group}
        divider={divider}
      />
      <span style={{ flex: 1 }} />
      <BarButton label="Undo" disabled={!store.canUndo} onClick={store.undo}>
        <Undo2 size={16} />
      </BarButton>
      <BarButton label="Redo" disabled={!store.canRedo} onClick={store.redo}>
        <Redo2 size={16} />
      </BarButton>
      <span style={divider} />
      <BarButton label="Copy Image" testId="editor-copy" state={copyState} onClick={() => void copy()}>
        <Copy size={16} />
      </BarButton>
      <div ref={exportRef} style={{ position: 'relative' }}>
        <button type="button" style={textButton} onClick={() => setExportOpen((o) => !o)}>
          {recording ? 'Export Video' : 'Export Image'} <ChevronDown size={14} />
        </button>
        {exportOpen && (
          <div style={{ ...card, right: 0, width: 192 }} role="menu">
            <button type="button" role="menuitem" style={menuItem} onClick={() => void exportImage('png')}>
              PNG Image
            </button>
            <button type="button" role="menuitem" style={menuItem} onClick={() => void exportImage('jpeg')}>
              JPEG Image
            </button>
            <button type="button" role="menuitem" style={menuItem} onClick={() => void exportImage('pdf')}>
              PDF Document
            </button>
            {recording && (
              <>
                <span style={{ ...divider, width: '100%', height: 1, margin: '4px 0' }} />
                <button
                  type="button"
                  role="menuitem"
                  style={menuItem}
                  onClick={() => {
                    setExportOpen(false);
                    void saveOriginalRecording(recording.filePath, showNotice);
                  }}
                >
                  Save Original {recordingKind}
                </button>
                <button
                  type="button"
                  role="menuitem"
                  style={menuItem}
                  onClick={() => {
                    setExportOpen(false);
                    void exportAnnotatedRecording({
                      filePath: recording.filePath,
                      fps: recording.fps,
                      timings: recording.timings,
                      lists,
                      imageSize: screenshot ? { width: screenshot.width, height: screenshot.height } : null,
                      showNotice,
                    });
                  }}
                >
                  Export Annotated {recordingKind}
                </button>
              </>
            )}
          </div>
        )}
      </div>
      <BarButton label="Import Project" onClick={() => void importProject()}>
        <Download size={16} />
      </BarButton>
      <BarButton label="Export Project" onClick={() => void exportProject()}>
        <Upload size={16} />
      </BarButton>
      <span style={divider} />
      <WindowButtons button={windowButton} iconSize={16} />
      {copyState === 'done' && <div style={badge}>Copied to Clipboard</div>}
      {files.dialogs}
      {notice}
    </header>
  );
}

const bar: CSSProperties = {
  position: 'relative',
  height: 60,
  boxSizing: 'border-box',
  padding: '12px 16px',
  display: 'flex',
  alignItems: 'center',
  gap: 6,
  background: theme.color.white,
  borderBottom: '1px solid rgba(0, 0, 0, 0.06)',
  flexShrink: 0,
};
const productName: CSSProperties = { fontFamily: 'Montserrat', fontWeight: 600, fontSize: 14.89, color: '#121212' };
const divider: CSSProperties = { width: 1, height: 20, background: 'rgba(0, 0, 0, 0.08)', margin: '0 4px' };
const iconButton: CSSProperties = {
  width: 32,
  height: 32,
  border: 'none',
  borderRadius: theme.radius.medium,
  background: 'transparent',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  cursor: 'pointer',
};
const pressed: CSSProperties = { background: theme.color.white, boxShadow: '0 1px 3px rgba(0,0,0,0.12)' };
const group: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  background: theme.color.surface,
  borderRadius: theme.radius.large,
  padding: 2,
};
const textButton: CSSProperties = {
  ...iconButton,
  width: 'auto',
  padding: '0 10px',
  gap: 6,
  fontSize: theme.font.body,
  color: theme.color.ink,
};
const card: CSSProperties = {
  position: 'absolute',
  top: 40,
  zIndex: 50,
  padding: 8,
  display: 'flex',
  flexDirection: 'column',
  background: 'rgba(255, 255, 255, 0.85)',
  backdropFilter: 'blur(20px)',
  border: '1px solid rgba(0, 0, 0, 0.06)',
  borderRadius: 16,
  boxShadow: '0 8px 32px rgba(0, 0, 0, 0.12)',
};
const menuItem: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 8,
  border: 'none',
  background: 'transparent',
  textAlign: 'left',
  padding: '8px 12px',
  borderRadius: theme.radius.card,
  fontSize: theme.font.body,
  cursor: 'pointer',
};
const chip: CSSProperties = {
  height: 20,
  minWidth: 20,
  padding: '0 6px',
  boxSizing: 'border-box',
  borderRadius: theme.radius.small,
  background: 'rgba(31, 31, 32, 0.05)',
  fontSize: theme.font.small,
  color: 'rgba(0, 0, 0, 0.4)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};
const badge: CSSProperties = {
  position: 'absolute',
  top: 6,
  left: '50%',
  transform: 'translateX(-50%)',
  padding: '4px 12px',
  borderRadius: theme.radius.pill,
  background: theme.color.accent,
  color: theme.color.white,
  fontWeight: 700,
  fontSize: theme.font.small,
};
const BarButton = barButtonOf({
  button: iconButton,
  disabled: { opacity: 0.35, cursor: 'default' },
  pressed,
  Tooltip,
});
const captureLook: CaptureMenuLook = {
  button: textButton,
  menu: { ...card, minWidth: 240, borderRadius: 24 },
  row: menuItem,
  chip,
  chipGap: 4,
  Tooltip,
  tooltip: 'Capture Options',
};
