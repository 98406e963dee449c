// The media-notification window's page: it shows the card it was opened for, and each card the
// back end announces while the window is parked (see cardHost).
import { useEffect, useRef, useState } from 'react';
import { call, clipboard, currentWindow, emit, fs, listen, path } from '../../core';
import { MediaNotificationCard, type CardActions } from './MediaNotificationCard';
import { createCardHost, type CardWindow, type DrawnCard } from './cardHost';
import { cardTypeOf } from './format';

const CARD_PENDING_EVENT = 'media-notification-pending';
/** A hidden or starved window may draw no frame: parking must not wait for one forever. */
const PAINT_FALLBACK_MS = 250;

const shellCardActions: CardActions = {
  desktopDir: path.desktopDir,
  downloadDir: path.downloadDir,
  copyFile: fs.copyFile,
  readFile: fs.readFile,
  removeFile: (p) => fs.remove(p),
  writeClipboardImage: (bytes) => clipboard.writeImage(bytes),
  // The file manager shows the file; the path never passes through a shell.
  showInFolder: (p) => call('show_in_folder', { path: p }),
  emit,
  now: () => Date.now(),
};

const afterFrames = () =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, PAINT_FALLBACK_MS);
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      }),
    );
  });

const shellCardWindow: CardWindow = {
  pending: () => call('get_pending_media_notification'),
  show: currentWindow.show,
  hide: currentWindow.hide,
  close: currentWindow.close,
  painted: afterFrames,
  error: (message, cause) => console.error(message, cause),
};

export function MediaNotificationPage({ actions = shellCardActions }: { actions?: CardActions }) {
  // `version` makes every draw a render, so its waiter is always answered.
  const [drawn, setDrawn] = useState<{ shown: DrawnCard | null; version: number }>({ shown: null, version: 0 });
  const waiters = useRef<(() => void)[]>([]);
  const [host] = useState(() =>
    createCardHost(
      shellCardWindow,
      (shown) =>
        new Promise<void>((resolve) => {
          waiters.current.push(resolve);
          setDrawn((d) => ({ shown, version: d.version + 1 }));
        }),
    ),
  );

  useEffect(() => {
    const done = waiters.current.splice(0);
    if (drawn.shown) document.documentElement.dataset.rendered = 'true';
    for (const resolve of done) resolve();
  }, [drawn]);

  useEffect(() => {
    // A transparent window: only the card is drawn.
    document.documentElement.style.background = 'transparent';
    document.body.style.background = 'transparent';
    document.body.style.margin = '0';
    const stop = listen(CARD_PENDING_EVENT, () => void host.newCard());
    void host.start();
    return stop;
  }, [host]);

  const shown = drawn.shown;
  if (!shown) return null;
  const { card } = shown;
  return (
    <MediaNotificationCard
      key={shown.serial}
      type={cardTypeOf(card.media_kind)}
      filePath={card.file_path}
      fileSize={card.file_size}
      durationMs={card.duration_ms}
      frameCount={card.frame_count}
      autoSaved={card.auto_saved}
      actions={actions}
      onDismiss={() => void host.dismissed()}
    />
  );
}
