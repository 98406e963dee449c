// The launcher: a floating pill of actions in a small transparent window.
import { lazy, Suspense, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useItemStore } from '../../engine/store';
import { currentWindow } from '../../core/api';
import { frontendLogger } from '../../core/log';
import {
  LAUNCHER_PILL_BOTTOM,
  LAUNCHER_PILL_HEIGHT,
  LAUNCHER_PILL_WIDTH,
  LAUNCHER_SIZE,
  useScreenshot,
} from '../modes';
import { useNotice } from '../../core/Notice';
import { clipboard } from '../../core/plugins';
import { Tooltip } from '../../core/Tooltip';
import { isInShell } from '../../core/transport';
import * as Icons from './icons';
import { openProjectFile } from './openProjectFile';
import { useWatermark } from '../../editor/watermark/WatermarkProvider';
import { restoreProjectWatermark } from '../../editor/watermark/restore';
import { applyPickedColour } from './pickedColour';
import type { PromptForPassword } from './PasswordPromptHost';
import { loadProjectReaders, pickProjectFile } from './projectSource';
import { theme } from '../../theme/tokens';
import { boardView, viewOfCanvasRecord } from '../../whiteboard/boardView';

const PasswordPromptHost = lazy(() => import('./PasswordPromptHost'));

const LAUNCHER_NOTICE_PLACE = { bottom: LAUNCHER_PILL_BOTTOM + LAUNCHER_PILL_HEIGHT + 1 };

const SLIDE_IN = '@keyframes vantorel-pill-in{from{opacity:0;transform:translateY(20px)}to{opacity:1;transform:none}}';

let placing: Promise<void> = Promise.resolve();

async function applyLauncherWindow(): Promise<void> {
  await currentWindow.setSize(LAUNCHER_SIZE);
  await currentWindow.setMinSize(LAUNCHER_SIZE);
  await currentWindow.setResizable(false);
  await currentWindow.setDecorations(false);
  await currentWindow.center();
}

/**
 * Settles once the launcher's latest placement has been answered, well or not. The hidden window
 * is created at another size: shown before this, it would appear at its first place and then jump
 * to the centre under the pointer.
 */
export const launcherPlaced = (): Promise<void> => placing;

function PillButton({
  label,
  active = false,
  close = false,
  onClick,
  children,
}: {
  label: string;
  active?: boolean;
  close?: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  const [hover, setHover] = useState(false);
  const background = close
    ? hover
      ? theme.color.accentHover
      : theme.color.accent
    : active
      ? theme.color.accent
      : hover
        ? theme.color.surface
        : 'transparent';
  return (
    <Tooltip text={label}>
      <button
        type="button"
        aria-label={label}
        data-no-drag
        onClick={onClick}
        onPointerEnter={() => setHover(true)}
        onPointerLeave={() => setHover(false)}
        style={{
          width: 42,
          height: 42,
          padding: 10,
          boxSizing: 'border-box',
          borderRadius: '50%',
          border: 'none',
          cursor: 'pointer',
          background,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        {children}
      </button>
    </Tooltip>
  );
}

export function CompactMode() {
  const flow = useScreenshot();
  const watermark = useWatermark();
  const editor = useItemStore('editor');
  const whiteboard = useItemStore('whiteboard');
  // The launcher's window is little more than its pill: a notice at the usual place would cover
  // the buttons, so it stands in the strip above the pill.
  const { showNotice, notice } = useNotice(LAUNCHER_NOTICE_PLACE);
  // The password prompt mounts with the first Upload; a protected file waits until it is there.
  const [promptMounted, setPromptMounted] = useState(false);
  const prompt = useRef<{ ready: Promise<PromptForPassword>; resolve(p: PromptForPassword): void } | null>(null);
  if (!prompt.current) {
    let resolve!: (p: PromptForPassword) => void;
    prompt.current = { ready: new Promise((r) => (resolve = r)), resolve: (p) => resolve(p) };
  }
  const onPromptReady = useCallback((p: PromptForPassword) => prompt.current?.resolve(p), []);
  const requestPassword = async (attempt: number) => (await prompt.current!.ready)(attempt);

  useEffect(() => {
    if (isInShell()) placing = applyLauncherWindow().catch(() => undefined);
  }, []);

  const press = (label: string, action: () => unknown) => () => {
    frontendLogger.scoped('capture.ui', 'info', 'CompactMode button', { label });
    void Promise.resolve(action()).catch((error: unknown) => console.error(`${label} failed:`, error));
  };

  const pickColor = () =>
    flow.startEyedropper(async (color) => {
      await clipboard
        .writeText(color)
        .catch((error: unknown) => frontendLogger.error(`Failed to copy to clipboard: ${String(error)}`));
      applyPickedColour(editor, color);
    });

  const openProject = async () => {
    setPromptMounted(true);
    const { decoders, unpacker } = await loadProjectReaders();
    await openProjectFile({
      pickFile: pickProjectFile,
      inShell: isInShell(),
      resizeWindow: async (size) => {
        await currentWindow.setSize(size);
        await currentWindow.center();
      },
      decoders,
      unpacker,
      requestPassword,
      switchToWhiteboardMode: flow.switchToWhiteboardMode,
      switchToEditorMode: flow.switchToEditorMode,
      openVideoAnnotation: flow.openVideoAnnotation,
      loadWhiteboard: (items, canvas) => {
        whiteboard.loadWhiteboardData(items as Parameters<typeof whiteboard.loadWhiteboardData>[0]);
        boardView.load(viewOfCanvasRecord(canvas));
      },
      loadEditor: (items) => editor.loadWhiteboardData(items as Parameters<typeof editor.loadWhiteboardData>[0]),
      updateScreenshot: flow.updateScreenshot,
      setWatermark: (isApplied, settings) =>
        restoreProjectWatermark(
          { isApplied, settings },
          { setWatermarkApplied: flow.setWatermarkApplied, updateSettings: watermark.updateSettings },
        ),
      alert: (message) => window.alert(message),
      errorToast: (message) => showNotice(message, 'error'),
      logError: (message) => frontendLogger.error(message),
    });
  };

  const [grabbing, setGrabbing] = useState(false);
  const annotationOpen = flow.isScreenAnnotationOpen;
  const actions: { label: string; icon: ReactNode; run: () => unknown; active?: boolean }[] = [
    { label: 'Fullscreen', icon: <Icons.MonitorIcon />, run: flow.captureScreen },
    { label: 'Rectangle', icon: <Icons.RectangleIcon />, run: flow.captureRectangle },
    { label: 'Whiteboard', icon: <Icons.WhiteboardIcon />, run: flow.switchToWhiteboardMode },
    { label: 'Scroll Capture', icon: <Icons.ScrollCaptureIcon />, run: flow.captureScrolling },
    { label: 'Gif', icon: <Icons.GifIcon />, run: flow.captureGif },
    { label: 'Screen Recorder', icon: <Icons.VideoIcon />, run: flow.captureVideo },
    { label: 'Voice Over', icon: <Icons.MicrophoneIcon />, run: flow.captureVoiceover },
    {
      label: 'Screen Annotation',
      active: annotationOpen,
      run: () => flow.startScreenAnnotation(),
      icon: (
        <img
          src="/button_icons/screen_annotation_button.svg"
          alt=""
          width={26}
          height={26}
          style={{ position: 'relative', top: 2, filter: annotationOpen ? 'brightness(0) invert(1)' : 'none' }}
        />
      ),
    },
    { label: 'Color Picker', icon: <Icons.EyedropperIcon />, run: pickColor },
    { label: 'Upload', icon: <Icons.UploadIcon />, run: openProject },
  ];

  return (
    <div style={{ position: 'fixed', inset: 0, background: 'transparent', userSelect: 'none', pointerEvents: 'none' }}>
      <style>{SLIDE_IN}</style>
      <div
        data-drag-region
        data-testid="launcher-pill"
        onPointerDown={() => setGrabbing(true)}
        onPointerUp={() => setGrabbing(false)}
        onPointerLeave={() => setGrabbing(false)}
        style={{
          position: 'absolute',
          left: '50%',
          bottom: LAUNCHER_PILL_BOTTOM,
          marginLeft: -LAUNCHER_PILL_WIDTH / 2,
          width: LAUNCHER_PILL_WIDTH,
          height: LAUNCHER_PILL_HEIGHT,
          boxSizing: 'border-box',
          padding: 16,
          display: 'flex',
          gap: 8,
          background: 'rgba(255, 255, 255, 0.95)',
          border: `2px solid ${theme.color.accent}`,
          boxShadow: '0 15px 25px rgba(0, 0, 0, 0.08)',
          borderRadius: 222,
          cursor: grabbing ? 'grabbing' : 'grab',
          pointerEvents: 'auto',
          animation: 'vantorel-pill-in 0.2s cubic-bezier(0.16, 1, 0.3, 1)',
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        {actions.map(({ label, icon, run, active }) => (
          <PillButton key={label} label={label} active={active} onClick={press(label, run)}>
            {icon}
          </PillButton>
        ))}
        <PillButton
          label="Close"
          close
          onClick={press('Close', () => (isInShell() ? currentWindow.close() : undefined))}
        >
          <Icons.CloseIcon />
        </PillButton>
      </div>
      {/* The container lets the pointer through to the desktop; the prompt must take it. */}
      <div style={{ pointerEvents: 'auto' }}>
        {promptMounted && (
          <Suspense fallback={null}>
            <PasswordPromptHost onReady={onPromptReady} />
          </Suspense>
        )}
      </div>
      {notice}
    </div>
  );
}
