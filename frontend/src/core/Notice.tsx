// `useNotice`: a transient pill at the top of the window, one per owner.
import { useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { createNoticeTimer, type Notice, type NoticeVariant } from './noticeTimer';
import { theme } from '../theme/tokens';

const ERROR_RED = '#E5484D';
const BRAND_TEAL = theme.color.accent;
const TEXT = theme.color.ink;
/** Stacking level of notices, above the drawing surfaces and panels. */
const NOTICE_Z_INDEX = 10400;

export function noticeStyles(variant: NoticeVariant): { pill: CSSProperties; dot: CSSProperties } {
  const error = variant === 'error';
  return {
    pill: {
      position: 'fixed',
      top: 24,
      left: '50%',
      transform: 'translateX(-50%)',
      zIndex: NOTICE_Z_INDEX,
      display: 'flex',
      alignItems: 'center',
      gap: 8,
      maxWidth: '90%',
      background: 'rgba(255, 255, 255, 0.98)',
      border: `1px solid ${error ? 'rgba(229,72,77,0.3)' : 'rgba(53,158,146,0.25)'}`,
      boxShadow: '0 10px 28px rgba(20,60,55,0.18), 0 2px 6px rgba(0,0,0,0.06)',
      borderRadius: theme.radius.pill,
      padding: '10px 18px',
      fontSize: theme.font.body,
      fontWeight: 500,
      color: TEXT,
    },
    dot: { width: 8, height: 8, borderRadius: '50%', flexShrink: 0, background: error ? ERROR_RED : BRAND_TEAL },
  };
}

/**
 * Where an owner's notice stands when the top of the window is not free: its lower edge this many
 * pixels above the window's bottom edge.
 */
interface NoticePlace {
  bottom: number;
}

function NoticePill({ notice, place }: { notice: Notice; place?: NoticePlace }) {
  const styles = noticeStyles(notice.variant);
  const pill: CSSProperties = place ? { ...styles.pill, top: 'auto', bottom: place.bottom } : styles.pill;
  // Drawn into the body so that no container of the owner clips it.
  return createPortal(
    <div role="status" style={pill}>
      <span style={styles.dot} />
      <span>{notice.message}</span>
    </div>,
    document.body,
  );
}

export interface NoticeHandle {
  showNotice: (message: string, variant?: NoticeVariant | (string & {})) => void;
  hideNotice: () => void;
  /** The element to render; nothing while no notice is shown. */
  notice: ReactNode;
}

export function useNotice(place?: NoticePlace): NoticeHandle {
  const [current, setCurrent] = useState<Notice | null>(null);
  // The timer is not cancelled on unmount; a late clear of an unmounted owner does nothing.
  const [timer] = useState(() => createNoticeTimer(setCurrent));
  return {
    showNotice: timer.show,
    hideNotice: timer.hide,
    notice: current ? <NoticePill notice={current} place={place} /> : null,
  };
}
