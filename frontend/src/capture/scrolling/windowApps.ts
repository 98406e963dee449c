// How a window of the scrolling-capture list is shown: its application's label, colour and icon,
// and its title without the browser's or editor's own suffix.

export type AppIcon = 'globe' | 'code' | 'message-square' | 'terminal' | 'file-text' | 'app-window';

interface WindowApp {
  label: string;
  color: string;
  icon: AppIcon;
}

const APPS: [readonly string[], string, string, AppIcon][] = [
  [['chrome'], 'Chrome', '#4285F4', 'globe'],
  [['firefox'], 'Firefox', '#FF7139', 'globe'],
  [['msedge'], 'Edge', '#0078D7', 'globe'],
  [['brave'], 'Brave', '#FB542B', 'globe'],
  [['opera'], 'Opera', '#FF1B2D', 'globe'],
  [['vivaldi'], 'Vivaldi', '#EF3939', 'globe'],
  [['arc'], 'Arc', '#6E5CE6', 'globe'],
  [['librewolf'], 'LibreWolf', '#00ACFF', 'globe'],
  [['waterfox'], 'Waterfox', '#4DC0F6', 'globe'],
  [['safari'], 'Safari', '#007AFF', 'globe'],
  [['code', 'cursor', 'windsurf'], 'Editor', '#007ACC', 'code'],
  [['slack'], 'Slack', '#4A154B', 'message-square'],
  [['discord'], 'Discord', '#5865F2', 'message-square'],
  [['teams'], 'Teams', '#6264A7', 'message-square'],
  [['terminal', 'cmd', 'powershell', 'iterm', 'alacritty'], 'Terminal', '#4CAF50', 'terminal'],
  [['acrobat', 'pdf', 'word', 'excel'], 'Document', '#E53935', 'file-text'],
];

export function classifyWindowApp(processName: string): WindowApp {
  const name = processName.toLowerCase();
  for (const [needles, label, color, icon] of APPS)
    if (needles.some((n) => name.includes(n))) return { label, color, icon };
  return { label: processName.replace(/\.exe$/i, ''), color: '#6B7280', icon: 'app-window' };
}

const SUFFIXES: RegExp[] = [
  / - Google Chrome$/i,
  / - Mozilla Firefox$/i,
  / - Microsoft\u200b? Edge$/i,
  / - Brave$/i,
  / - Opera$/i,
  / - Vivaldi$/i,
  / - Arc$/i,
  / - LibreWolf$/i,
  / - Waterfox$/i,
  / - Safari$/i,
  / - Visual Studio Code$/i,
  / - Discord$/i,
];

export function cleanWindowTitle(title: string): string {
  return SUFFIXES.reduce((t, suffix) => t.replace(suffix, ''), title);
}

/** The filled share of the progress bar, in percent: never full before the image is stitched. */
export const progressPercent = (step: number, total: number) => Math.min(total > 0 ? (step / total) * 100 : 0, 95);
