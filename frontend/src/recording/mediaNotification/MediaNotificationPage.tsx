// The media-notification window's page: it asks once for the card it was opened for, shows it,
// and closes its own window when the card is dismissed.
import { useEffect, useState } from 'react';
import { call, clipboard, currentWindow, emit, fs, path, type PendingNotification } from '../../core';
import { MediaNotificationCard, type CardActions } from './MediaNotificationCard';
import { cardTypeOf } from './format';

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

const closeWindow = () => void currentWindow.close().catch(() => undefined);

export function MediaNotificationPage({ actions = shellCardActions }: { actions?: CardActions }) {
  const [card, setCard] = useState<PendingNotification | null>(null);

  useEffect(() => {
    // A transparent window: only the card is drawn.
    document.documentElement.style.background = 'transparent';
    document.body.style.background = 'transparent';
    document.body.style.margin = '0';
    call('get_pending_media_notification')
      .then((pending) => {
        if (!pending) return closeWindow();
        setCard(pending);
        document.documentElement.dataset.rendered = 'true';
        void currentWindow.show().catch(() => undefined);
      })
      .catch((error: unknown) => {
        console.error('Failed to load pending media notification:', error);
        closeWindow();
      });
  }, []);

  if (!card) return null;
  return (
    <MediaNotificationCard
      type={cardTypeOf(card.media_kind)}
      filePath={card.file_path}
      fileSize={card.file_size}
      durationMs={card.duration_ms}
      frameCount={card.frame_count}
      autoSaved={card.auto_saved}
      actions={actions}
      onDismiss={() => {
        setCard(null);
        closeWindow();
      }}
    />
  );
}
