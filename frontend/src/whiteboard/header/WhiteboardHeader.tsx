// The whiteboard's title bar: new captures, clear, settings and watermark, undo and redo, copy,
// the PNG and PDF saves, board files, and the window buttons.
import {
  Check,
  Copy,
  Download,
  FileText,
  Image as ImageIcon,
  Redo2,
  Settings,
  Trash2,
  Undo2,
  Upload,
} from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { desktopFiles, isInShell, useNotice } from '../../core';
import { barButtonOf, CaptureMenu, WatermarkToggle, WindowButtons, type CaptureMenuLook } from '../../core/chrome';
import { useItemStore, useWhiteboardShapes } from '../../engine/store';
import {
  copyImageToClipboard,
  downloadImage,
  exportWhiteboardAsImage,
  holdingKeys,
  exportWhiteboardAsPDF,
  useWhiteboardWatermark,
  type WatermarkSettings,
} from '../../editor';
import { exportWhiteboard, importWhiteboard, useProjectFileActions } from '../../projects';
import type { WhiteboardItemLists } from '../../projects';
import { theme } from '../../theme/tokens';
import { boardView, canvasRecordOf, viewOfCanvasRecord } from '../boardView';
import { WhiteboardTooltip } from '../WhiteboardTooltip';
import { useWhiteboardHost, type CaptureMenuId } from '../WhiteboardHost';
import { boardLists, clearAction, copyBoard, headerSelection, saveBoardPicture, isBoardEmpty } from './headerActions';

const STATUS_MS = 1800;
const COPIED_MS = 3000;

const CAPTURE_IDS: readonly CaptureMenuId[] = ['fullshot', 'multiscreen', 'custom', 'circle', 'lasso', 'scrolling'];

/** The board drawn as a picture, with the whiteboard's watermark when it is on. */
function renderBoard(lists: WhiteboardItemLists, watermark: WatermarkSettings, scale: number) {
  return exportWhiteboardAsImage({
    items: {
      shapes: lists.shapes,
      penStrokes: lists.penStrokes,
      highlighterStrokes: lists.highlighterStrokes,
      lineStrokes: lists.lineStrokes,
      arrowStrokes: lists.arrowStrokes,
      textItems: lists.textItems,
      whiteboardImages: lists.whiteboardImages,
      effectRegions: lists.effectRegions,
    },
    watermarkSettings: watermark,
    pixelRatio: scale,
  });
}

/** Whether the page can put a picture on the clipboard: the shell's clipboard or the browser's rich one. */
const richClipboard = (): boolean =>
  isInShell() ||
  (typeof ClipboardItem !== 'undefined' && typeof navigator !== 'undefined' && !!navigator.clipboard?.write);

function ConfirmDialog(props: { title: string; text: string; confirm: string; onConfirm(): void; onCancel(): void }) {
  return (
    <>
      <div data-testid="whiteboard-dialog-backdrop" onClick={props.onCancel} style={backdrop} />
      <div role="dialog" aria-modal="true" aria-label={props.title} style={dialogCard}>
        <div style={{ font: '600 16px Inter, system-ui, sans-serif', color: theme.color.ink }}>{props.title}</div>
        <div style={{ font: '400 14px Inter, system-ui, sans-serif', color: '#555' }}>{props.text}</div>
        <div style={{ display: 'flex', justifyContent: 'flex-end', gap: 8 }}>
          <button type="button" onClick={props.onCancel} style={{ ...dialogButton, background: theme.color.surface }}>
            Cancel
          </button>
          <button
            type="button"
            onClick={props.onConfirm}
            style={{ ...dialogButton, background: '#DC2626', color: theme.color.white }}
          >
            {props.confirm}
          </button>
        </div>
      </div>
    </>
  );
}

export function WhiteboardHeader() {
  const host = useWhiteboardHost();
  const state = useWhiteboardShapes();
  const store = useItemStore('whiteboard');
  const watermark = useWhiteboardWatermark();
  const { showNotice, notice } = useNotice();
  const files = useProjectFileActions('whiteboard', {
    showNotice,
    defaults: { lock: host.options.lockNewExportsByDefault, expiration: host.options.defaultLockExpiration },
  });
  const [inShell, setInShell] = useState(false);
  useEffect(() => setInShell(isInShell()), []);
  const [dialog, setDialog] = useState<'clear' | 'import' | null>(null);
  const [status, setStatus] = useState<{ kind: 'success' | 'error'; message: string } | null>(null);
  const [copied, setCopied] = useState(false);
  const timers = useRef<{ status?: ReturnType<typeof setTimeout>; copied?: ReturnType<typeof setTimeout> }>({});
  useEffect(
    () => () => {
      clearTimeout(timers.current.status);
      clearTimeout(timers.current.copied);
    },
    [],
  );

  const empty = isBoardEmpty(state);
  const selection = headerSelection(state);
  const clear = clearAction(state);

  const say = (kind: 'success' | 'error', message: string) => {
    setStatus({ kind, message });
    clearTimeout(timers.current.status);
    timers.current.status = setTimeout(() => setStatus(null), STATUS_MS);
  };

  const onClear = () => {
    if (clear.kind === 'delete-selected') store.deleteSelected();
    else if (clear.kind === 'launcher') void host.switchToCompactMode();
    else setDialog('clear');
  };

  const copy = async () => {
    const outcome = await copyBoard({
      state,
      clipboardAvailable: richClipboard(),
      render: (lists) => renderBoard(lists, watermark.settings, 2),
      write: copyImageToClipboard,
    });
    say(outcome.copied ? 'success' : 'error', outcome.message);
    if (outcome.copied) {
      setCopied(true);
      clearTimeout(timers.current.copied);
      timers.current.copied = setTimeout(() => setCopied(false), COPIED_MS);
    }
  };

  const savePicture = async (kind: 'png' | 'pdf') => {
    if (empty) return;
    const outcome = await holdingKeys(() =>
      saveBoardPicture({
        kind,
        // Runs once the file is chosen; the notice stays while it renders.
        render: () => {
          showNotice('Exporting image…');
          return renderBoard(boardLists(state), watermark.settings, kind === 'png' ? 3 : 2);
        },
        save: (rendered) =>
          kind === 'png'
            ? downloadImage(rendered, 'whiteboard.png')
            : exportWhiteboardAsPDF(rendered, 'whiteboard.pdf'),
      }),
    );
    if (outcome) showNotice(outcome.message, outcome.kind);
  };

  const exportBoard = async () => {
    if (empty) return;
    await files.exportProject((protection) =>
      exportWhiteboard(
        { canvas: canvasRecordOf(boardView.get()), ...boardLists(state), ...protection },
        desktopFiles(),
      ),
    );
  };

  const importBoard = () =>
    files.importProject(async (requestPassword) => {
      const project = await importWhiteboard(desktopFiles(), { requestPassword });
      // The board opens in the view it was saved with, so every item is where it was on screen.
      if (project) {
        store.loadWhiteboardData(project.items);
        boardView.load(viewOfCanvasRecord(project.canvas));
      }
    });

  const n = selection.size;
  const copyLabel = copied ? 'Copied!' : n > 0 ? `Copy ${n} selected` : 'Copy whiteboard';
  const windowButton = (label: string, onClick: () => void, icon: ReactNode) => (
    <BarButton key={label} label={label} disabled={!inShell} onClick={onClick}>
      {icon}
    </BarButton>
  );
  const whiteboardOn = watermark.settings.whiteboardEnabled;

  return (
    <header
      data-testid="whiteboard-header"
      data-print-hide
      style={bar}
      {...(inShell ? { 'data-drag-region': true } : {})}
    >
      <div data-no-drag style={groupRow}>
        <img src="/app_logo.svg" width={20} height={20} alt="Vantorel Logo" />
        <span style={productName}>Vantorel</span>
        <span style={divider} />
        <CaptureMenu<CaptureMenuId>
          look={captureLook}
          ids={CAPTURE_IDS}
          shortcutOf={host.shortcutOf}
          onPick={(id) => void host.capture[id]()}
        />
        <WhiteboardTooltip text={clear.label}>
          <button
            type="button"
            aria-label={clear.label}
            data-testid="whiteboard-clear"
            style={clearButton}
            onClick={onClear}
          >
            <Trash2 size={20} />
          </button>
        </WhiteboardTooltip>
        <span style={divider} />
        <BarButton label="Settings" onClick={host.openSettings}>
          <Settings size={18} />
        </BarButton>
        <WatermarkToggle
          Button={BarButton}
          on={whiteboardOn}
          onChange={(on) => watermark.updateSettings({ whiteboardEnabled: on })}
          onSettings={watermark.openDialog}
          settingsLabel="Add Watermark"
          segment={segment}
          divider={{ ...divider, height: 16 }}
        />
      </div>
      <span style={{ flex: 1 }} />
      <div data-no-drag style={groupRow}>
        <BarButton label="Undo" disabled={!state.canUndo} onClick={store.undo}>
          <Undo2 size={18} />
        </BarButton>
        <BarButton label="Redo" disabled={!state.canRedo} onClick={store.redo}>
          <Redo2 size={18} />
        </BarButton>
        <span style={divider} />
        <div style={{ position: 'relative' }}>
          <BarButton label={copyLabel} testId="whiteboard-copy" disabled={empty} onClick={() => void copy()}>
            {copied ? <Check size={18} color={theme.color.accent} /> : <Copy size={18} />}
          </BarButton>
          <div
            role="status"
            aria-live="polite"
            data-testid="whiteboard-status"
            style={status && !copied ? statusBubble(status.kind) : visuallyHidden}
          >
            {status?.message ?? ''}
          </div>
        </div>
        <BarButton label="Save as PDF" disabled={empty} onClick={() => void savePicture('pdf')}>
          <FileText size={18} />
        </BarButton>
        <BarButton label="Save as PNG" disabled={empty} onClick={() => void savePicture('png')}>
          <ImageIcon size={18} />
        </BarButton>
        <BarButton label="Import whiteboard" onClick={() => (empty ? void importBoard() : setDialog('import'))}>
          <Download size={18} />
        </BarButton>
        <BarButton label="Export whiteboard" disabled={empty} onClick={() => void exportBoard()}>
          <Upload size={18} />
        </BarButton>
        <span style={divider} />
        <WindowButtons button={windowButton} iconSize={18} />
      </div>
      {dialog === 'clear' && (
        <ConfirmDialog
          title="Are you sure?"
          text="Clear the entire whiteboard? This cannot be undone."
          confirm="Delete"
          onCancel={() => setDialog(null)}
          onConfirm={() => {
            setDialog(null);
            store.clearAllShapes();
            void host.switchToCompactMode();
          }}
        />
      )}
      {dialog === 'import' && (
        <ConfirmDialog
          title="Overwrite whiteboard?"
          text="Importing will replace everything on the current whiteboard. This cannot be undone."
          confirm="Overwrite & Import"
          onCancel={() => setDialog(null)}
          onConfirm={() => {
            setDialog(null);
            void importBoard();
          }}
        />
      )}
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
  background: theme.color.white,
  borderBottom: '1px solid rgba(0, 0, 0, 0.06)',
  flexShrink: 0,
};
const groupRow: CSSProperties = { display: 'flex', alignItems: 'center', gap: 8 };
const productName: CSSProperties = { fontFamily: 'Montserrat', fontWeight: 600, fontSize: 14.89, color: '#121212' };
const divider: CSSProperties = { width: 1, height: 24, background: 'rgba(31, 31, 32, 0.1)' };
const iconButton: CSSProperties = {
  width: 36,
  height: 36,
  border: 'none',
  borderRadius: theme.radius.card,
  background: 'transparent',
  color: theme.color.ink,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  cursor: 'pointer',
};
const activeSegment: CSSProperties = { background: theme.color.white, boxShadow: '0px 2px 2px rgba(0, 0, 0, 0.05)' };
const segment: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 2,
  background: theme.color.surface,
  borderRadius: theme.radius.card,
  padding: 2,
};
const captureButton: CSSProperties = {
  height: 36,
  display: 'flex',
  alignItems: 'center',
  gap: 6,
  padding: '0 12px',
  border: 'none',
  borderRadius: theme.radius.card,
  background: 'rgba(31, 31, 32, 0.05)',
  font: '500 13px Inter, system-ui, sans-serif',
  color: theme.color.ink,
  cursor: 'pointer',
};
const clearButton: CSSProperties = { ...iconButton, background: theme.color.surface };
const captureMenu: CSSProperties = {
  position: 'absolute',
  top: 44,
  left: 0,
  minWidth: 240,
  zIndex: 10100,
  padding: 4,
  display: 'flex',
  flexDirection: 'column',
  borderRadius: 24,
  background: 'rgba(255, 255, 255, 0.96)',
  backdropFilter: 'blur(20px)',
  border: '1px solid #E3E3E5',
  boxShadow: '0px 15px 45px rgba(207, 207, 217, 0.5)',
};
const menuRow: CSSProperties = {
  height: 44,
  display: 'flex',
  alignItems: 'center',
  gap: 10,
  padding: '0 12px',
  border: 'none',
  borderRadius: 20,
  background: 'transparent',
  textAlign: 'left',
  font: '500 13px Inter, system-ui, sans-serif',
  color: theme.color.ink,
  cursor: 'pointer',
};
const chip: CSSProperties = {
  height: 20,
  minWidth: 20,
  padding: '0 4px',
  boxSizing: 'border-box',
  borderRadius: theme.radius.small,
  background: 'rgba(31, 31, 32, 0.05)',
  font: '500 12px Inter, system-ui, sans-serif',
  color: 'rgba(31, 31, 32, 0.4)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
};
const visuallyHidden: CSSProperties = {
  position: 'absolute',
  width: 1,
  height: 1,
  overflow: 'hidden',
  clip: 'rect(0 0 0 0)',
  whiteSpace: 'nowrap',
};
const statusBubble = (kind: 'success' | 'error'): CSSProperties => ({
  position: 'absolute',
  top: 44,
  left: '50%',
  transform: 'translateX(-50%)',
  zIndex: 10100,
  padding: '6px 10px',
  borderRadius: theme.radius.small,
  background: kind === 'error' ? '#B91C1C' : theme.color.ink,
  color: theme.color.white,
  font: '500 12px Inter, system-ui, sans-serif',
  whiteSpace: 'nowrap',
});
const backdrop: CSSProperties = { position: 'fixed', inset: 0, background: 'rgba(0, 0, 0, 0.2)', zIndex: 10300 };
const dialogCard: CSSProperties = {
  position: 'fixed',
  left: '50%',
  top: '50%',
  transform: 'translate(-50%, -50%)',
  zIndex: 10301,
  width: 360,
  padding: 20,
  display: 'flex',
  flexDirection: 'column',
  gap: 12,
  background: theme.color.white,
  borderRadius: 16,
  boxShadow: '0 20px 50px rgba(0, 0, 0, 0.2)',
};
const dialogButton: CSSProperties = {
  height: 36,
  padding: '0 16px',
  border: 'none',
  borderRadius: theme.radius.large,
  font: '500 14px Inter, system-ui, sans-serif',
  cursor: 'pointer',
};
const BarButton = barButtonOf({
  button: iconButton,
  disabled: { color: '#C4C4C8', cursor: 'default' },
  pressed: activeSegment,
  Tooltip: WhiteboardTooltip,
});
const captureLook: CaptureMenuLook = {
  button: captureButton,
  menu: captureMenu,
  row: menuRow,
  chip,
  chipGap: 3,
  Tooltip: WhiteboardTooltip,
  tooltip: 'Capture',
};
