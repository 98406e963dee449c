// Texts of the recorder tool bars.

const ENCODER_UNAVAILABLE =
  'Video encoder unavailable on this system. Try a larger capture region, or install Windows Media features.';

/** The recorder's failure as the user reads it: an encoder that is missing gets a plain sentence. */
export function friendlyVideoError(text: string): string {
  if (text.includes('0xC00D5212') || text.toLowerCase().includes('no suitable transform')) return ENCODER_UNAVAILABLE;
  return text;
}

/** mm:ss.t with minutes not wrapped at an hour: 83,456 ms is "01:23.4". */
export function formatRecordingTime(ms: number): string {
  const total = Math.max(0, Math.floor(ms));
  const minutes = Math.floor(total / 60000);
  const seconds = Math.floor((total % 60000) / 1000);
  const tenths = Math.floor((total % 1000) / 100);
  return `${String(minutes).padStart(2, '0')}:${String(seconds).padStart(2, '0')}.${tenths}`;
}
