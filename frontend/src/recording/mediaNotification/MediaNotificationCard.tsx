// The card of a saved recording or screenshot, with its countdown and actions.
import { Check, Copy, Download, Film, FolderOpen, ImagePlay, Monitor, Trash2, X } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { CARD_LIFE_MS, createCountdown, type Clock, realClock } from './countdown';
import { accentOf, detailLine, extensionOf, titleOf, type CardType } from './format';
import { theme } from '../../theme/tokens';
import type { EmitShellEvent } from '../../core/events';

const SHOW_AFTER_MS = 30;
const EXIT_MS = 320;
const OUTCOME_MS = 1800;

/** What the card asks of the shell; the page passes the real ones, tests their own. */
export interface CardActions {
  desktopDir(): Promise<string>;
  downloadDir(): Promise<string>;
  copyFile(from: string, to: string): Promise<void>;
  readFile(path: string): Promise<Uint8Array>;
  removeFile(path: string): Promise<void>;
  writeClipboardImage(bytes: Uint8Array): Promise<void>;
  showInFolder(path: string): Promise<void>;
  emit: EmitShellEvent;
  now(): number;
}

interface MediaNotificationCardProps {
  type: CardType;
  filePath: string;
  fileSize: number;
  durationMs: number;
  frameCount: number | null;
  autoSaved: boolean;
  onDismiss(): void;
  actions: CardActions;
  clock?: Clock;
}

const FONT = 'Montserrat, Inter, system-ui, sans-serif';

function useCardImage(path: string, read: (p: string) => Promise<Uint8Array>, enabled: boolean) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let made: string | null = null;
    let gone = false;
    read(path)
      .then((bytes) => {
        if (gone) return;
        made = URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/png' }));
        setUrl(made);
      })
      .catch((e: unknown) => console.error('Failed to load the preview:', e));
    return () => {
      gone = true;
      if (made) URL.revokeObjectURL(made);
    };
  }, [path, read, enabled]);
  return url;
}

function GridButton({
  label,
  icon,
  onClick,
  danger,
  accent,
}: {
  label: string;
  icon: ReactNode;
  onClick(): void;
  danger?: boolean;
  accent: string;
}) {
  const [hover, setHover] = useState(false);
  const tint = danger ? '#F87171' : accent;
  return (
    <button
      type="button"
      onClick={onClick}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        height: 44,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 4,
        padding: '0 4px',
        borderRadius: theme.radius.large,
        border: 'none',
        cursor: 'pointer',
        background: hover ? `${tint}33` : 'rgba(255, 255, 255, 0.06)',
        color: danger ? '#FCA5A5' : 'rgba(255, 255, 255, 0.9)',
        font: `500 10px ${FONT}`,
      }}
    >
      {icon}
      <span>{label}</span>
    </button>
  );
}

export function MediaNotificationCard({
  type,
  filePath,
  fileSize,
  durationMs,
  frameCount,
  autoSaved,
  onDismiss,
  actions,
  clock = realClock,
}: MediaNotificationCardProps) {
  const accent = accentOf(type);
  const [visible, setVisible] = useState(false);
  const [hovered, setHovered] = useState(false);
  const [outcome, setOutcome] = useState<string | null>(null);
  const [share, setShare] = useState(1);
  const [running, setRunning] = useState(true);
  const dismissing = useRef(false);
  const onDismissRef = useRef(onDismiss);
  onDismissRef.current = onDismiss;
  const outcomeTimer = useRef<unknown>(null);
  // Where "Desktop" is on this account, shown when the pointer rests on the saved line.
  const [desktopFolder, setDesktopFolder] = useState<string | null>(null);
  useEffect(() => {
    if (type !== 'audio' || !autoSaved) return;
    let live = true;
    actions.desktopDir().then(
      (folder) => live && setDesktopFolder(folder),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [type, autoSaved, actions]);

  const dismiss = () => {
    if (dismissing.current) return;
    dismissing.current = true;
    setVisible(false);
    clock.setTimeout(() => onDismissRef.current(), EXIT_MS);
  };
  const dismissRef = useRef(dismiss);
  dismissRef.current = dismiss;

  const [countdown] = useState(() => createCountdown(() => dismissRef.current(), clock));

  useEffect(() => {
    const show = clock.setTimeout(() => setVisible(true), SHOW_AFTER_MS);
    countdown.start();
    let frame = requestAnimationFrame(function tick() {
      setShare(countdown.remaining() / CARD_LIFE_MS);
      setRunning(countdown.running());
      frame = requestAnimationFrame(tick);
    });
    return () => {
      clock.clearTimeout(show);
      countdown.stop();
      cancelAnimationFrame(frame);
    };
  }, [countdown, clock]);

  const showOutcome = (text: string) => {
    setOutcome(text);
    countdown.restart();
    if (outcomeTimer.current !== null) clock.clearTimeout(outcomeTimer.current);
    outcomeTimer.current = clock.setTimeout(() => setOutcome(null), OUTCOME_MS);
  };

  const saveTo = (where: 'desktop' | 'downloads') => async () => {
    try {
      const folder = where === 'desktop' ? await actions.desktopDir() : await actions.downloadDir();
      await actions.copyFile(filePath, `${folder.replace(/\/+$/, '')}/recording_${actions.now()}.${extensionOf(type)}`);
      showOutcome(where === 'desktop' ? 'Saved to Desktop!' : 'Saved to Downloads!');
    } catch {
      showOutcome('Save failed');
    }
  };

  const copy = async () => {
    try {
      await actions.writeClipboardImage(await actions.readFile(filePath));
      showOutcome('Copied!');
    } catch (error) {
      console.error('Failed to copy:', error);
      showOutcome('Failed to copy');
    }
  };

  const reveal = async () => {
    try {
      await actions.showInFolder(filePath);
    } catch {
      showOutcome('Could not open folder');
    }
  };

  const openInEditor = async () => {
    try {
      await actions.emit('open-screenshot-in-editor', { path: filePath });
      dismiss();
    } catch {
      showOutcome('Could not open editor');
    }
  };

  const remove = async () => {
    await actions
      .removeFile(filePath)
      .catch((e: unknown) => console.error('Failed to physically delete media file:', e));
    if (type === 'screenshot')
      await actions
        .emit('delete-screenshot-editor', { path: filePath })
        .catch((e: unknown) => console.error('Failed to emit delete-screenshot-editor event:', e));
    dismiss();
  };

  const preview = useCardImage(filePath, actions.readFile, type === 'screenshot');

  const card: CSSProperties = {
    position: 'fixed',
    left: 8,
    bottom: 10,
    width: 280,
    boxSizing: 'border-box',
    borderRadius: 18,
    overflow: 'hidden',
    background: 'rgba(20, 20, 22, 0.85)',
    backdropFilter: 'blur(30px)',
    border: '1px solid rgba(255, 255, 255, 0.08)',
    // Within the window's slack around the card (8 px left, 12 right, 10 below): a shadow that
    // reaches past the window's edge is cut off there in a hard dark band.
    boxShadow: '0 2px 6px rgba(0, 0, 0, 0.4)',
    color: '#FFFFFF',
    fontFamily: FONT,
    opacity: visible ? 1 : 0,
    transform: visible ? 'translateY(0) scale(1)' : 'translateY(12px) scale(0.97)',
    transition: 'opacity 260ms ease, transform 280ms cubic-bezier(0.34,1.56,0.64,1)',
  };

  const timeBar = (
    <div style={{ height: 3, background: 'rgba(255, 255, 255, 0.06)' }}>
      <div
        data-testid="time-bar"
        style={{
          height: 3,
          width: `${share * 100}%`,
          background: `linear-gradient(90deg, ${accent}, ${accent}cc)`,
          boxShadow: `0 0 8px ${accent}50`,
          transition: running ? 'width 100ms linear' : 'none',
        }}
      />
    </div>
  );

  const outcomeLine = outcome && (
    <div role="status" style={{ display: 'flex', alignItems: 'center', gap: 8, font: `600 12px ${FONT}` }}>
      <Check size={16} color={accent} />
      {outcome}
    </div>
  );

  const closeButton = (size: number, top: number, right: number) => (
    <button
      type="button"
      aria-label="Close"
      onClick={dismiss}
      style={{
        position: 'absolute',
        top,
        right,
        width: size,
        height: size,
        borderRadius: '50%',
        border: 'none',
        display: 'grid',
        placeItems: 'center',
        cursor: 'pointer',
        background: 'rgba(0, 0, 0, 0.45)',
        color: '#FFFFFF',
      }}
      onMouseEnter={(e) => (e.currentTarget.style.background = theme.color.danger)}
      onMouseLeave={(e) => (e.currentTarget.style.background = 'rgba(0, 0, 0, 0.45)')}
    >
      <X size={size * 0.55} />
    </button>
  );

  const hover = {
    onMouseEnter: () => {
      setHovered(true);
      countdown.pause();
    },
    onMouseLeave: () => {
      setHovered(false);
      countdown.resume();
    },
  };

  if (type === 'screenshot') {
    return (
      <div data-testid="media-card" data-type={type} style={card} {...hover}>
        <div
          role="button"
          aria-label="Click to Edit"
          onClick={() => void openInEditor()}
          style={{
            position: 'relative',
            height: 156,
            cursor: 'pointer',
            background: preview ? `center / cover no-repeat url("${preview}")` : '#111',
          }}
        >
          <span
            style={{
              position: 'absolute',
              left: 8,
              bottom: 8,
              padding: '3px 7px',
              borderRadius: theme.radius.small,
              background: theme.color.accent,
              font: `700 9px ${FONT}`,
            }}
          >
            Click to Edit
          </span>
          {outcome && (
            <div
              style={{
                position: 'absolute',
                inset: 0,
                display: 'grid',
                placeItems: 'center',
                background: 'rgba(20, 20, 22, 0.8)',
              }}
            >
              {outcomeLine}
            </div>
          )}
        </div>
        {closeButton(24, 8, 8)}
        {!outcome && (
          <div
            style={{
              display: 'grid',
              gridTemplateColumns: '1fr 1fr',
              gap: 6,
              // One pixel less below the buttons keeps the card's top 4 pixels inside its window:
              // room for the shadow's blur above it.
              padding: '10px 10px 9px',
            }}
          >
            <GridButton
              label="Save to Desktop"
              icon={<Monitor size={16} />}
              onClick={saveTo('desktop')}
              accent={accent}
            />
            <GridButton label="Downloads" icon={<Download size={16} />} onClick={saveTo('downloads')} accent={accent} />
            <GridButton label="Copy" icon={<Copy size={16} />} onClick={() => void copy()} accent={accent} />
            <GridButton
              label="Delete"
              icon={<Trash2 size={16} />}
              onClick={() => void remove()}
              danger
              accent={accent}
            />
          </div>
        )}
        {timeBar}
      </div>
    );
  }

  const Icon = type === 'gif' ? ImagePlay : Film;
  return (
    <div data-testid="media-card" data-type={type} style={card} {...hover}>
      <div style={{ position: 'relative', display: 'flex', gap: 12, padding: '14px 40px 10px 14px' }}>
        <div
          style={{
            width: 40,
            height: 40,
            flexShrink: 0,
            borderRadius: theme.radius.card,
            display: 'grid',
            placeItems: 'center',
            background: `${accent}26`,
            color: accent,
            transform: hovered ? 'scale(1.08)' : 'scale(1)',
            transition: 'transform 200ms ease',
          }}
        >
          <Icon size={20} />
        </div>
        <div style={{ minWidth: 0 }}>
          <div style={{ font: `700 13px ${FONT}` }}>{titleOf(type)}</div>
          <div style={{ font: `500 11px ${FONT}`, color: 'rgba(255, 255, 255, 0.6)', marginTop: 2 }}>
            {detailLine(durationMs, fileSize, frameCount)}
          </div>
          {type === 'audio' && autoSaved && (
            <div
              data-testid="auto-saved"
              title={desktopFolder ?? undefined}
              style={{
                display: 'flex',
                alignItems: 'center',
                gap: 4,
                marginTop: 2,
                color: theme.color.accent,
                font: `600 11px ${FONT}`,
              }}
            >
              <Check size={12} />
              Saved to Desktop
            </div>
          )}
          {type === 'audio' && !autoSaved && (
            // A voice recording is always copied to the desktop: without the copy the person
            // must know it is only in the temporary folder, and save it from here.
            <div data-testid="auto-save-failed" style={{ marginTop: 2, color: '#F87171', font: `600 11px ${FONT}` }}>
              Could not save to Desktop
            </div>
          )}
        </div>
        {closeButton(22, 12, 12)}
      </div>
      <div style={{ padding: '0 10px 10px' }}>
        {outcome ? (
          <div style={{ padding: '10px 4px' }}>{outcomeLine}</div>
        ) : (
          <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 6 }}>
            <GridButton
              label="Save to Desktop"
              icon={<Monitor size={16} />}
              onClick={saveTo('desktop')}
              accent={accent}
            />
            <GridButton label="Downloads" icon={<Download size={16} />} onClick={saveTo('downloads')} accent={accent} />
            <GridButton
              label="Show in Folder"
              icon={<FolderOpen size={16} />}
              onClick={() => void reveal()}
              accent={accent}
            />
            <GridButton
              label="Delete"
              icon={<Trash2 size={16} />}
              onClick={() => void remove()}
              danger
              accent={accent}
            />
          </div>
        )}
      </div>
      {timeBar}
    </div>
  );
}
