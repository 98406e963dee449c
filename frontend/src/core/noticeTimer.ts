// The timing of an owner's notice, apart from React: one notice at a time, hidden a fixed
// time after the latest call.

export type NoticeVariant = 'info' | 'error';

export interface Notice {
  message: string;
  variant: NoticeVariant;
}

/** How long a notice stays after the latest `showNotice`, in ms. */
export const NOTICE_VISIBLE_MS = 3400;

export interface NoticeTimer {
  show(message: string, variant?: string): void;
  /** Takes the notice down now. */
  hide(): void;
}

/** Any variant other than "error" is shown as "info". */
export const noticeVariant = (variant: string | undefined): NoticeVariant => (variant === 'error' ? 'error' : 'info');

export function createNoticeTimer(
  setNotice: (notice: Notice | null) => void,
  timers: { set: (task: () => void, ms: number) => unknown; clear: (handle: unknown) => void } = {
    set: (task, ms) => setTimeout(task, ms),
    clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  },
): NoticeTimer {
  let pending: unknown = null;
  return {
    show(message, variant) {
      setNotice({ message, variant: noticeVariant(variant) });
      if (pending !== null) timers.clear(pending);
      pending = timers.set(() => {
        pending = null;
        setNotice(null);
      }, NOTICE_VISIBLE_MS);
    },
    hide() {
      if (pending !== null) timers.clear(pending);
      pending = null;
      setNotice(null);
    },
  };
}
