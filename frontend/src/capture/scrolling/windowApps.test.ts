import { describe, expect, it } from 'vitest';
import { classifyWindowApp, cleanWindowTitle, progressPercent } from './windowApps';

describe('the application of a listed window', () => {
  it.each([
    ['chrome.exe', 'Chrome', 'globe'],
    ['Google-Chrome', 'Chrome', 'globe'],
    ['firefox-esr', 'Firefox', 'globe'],
    ['code', 'Editor', 'code'],
    ['Cursor', 'Editor', 'code'],
    ['gnome-terminal-server', 'Terminal', 'terminal'],
    ['evince-pdf', 'Document', 'file-text'],
    // The letters a, r, c in a row match the Arc row before the fallback.
    ['SearchHost.exe', 'Arc', 'globe'],
    ['gimp.exe', 'gimp', 'app-window'],
    ['Nautilus', 'Nautilus', 'app-window'],
  ])('%s is %s', (process, label, icon) => {
    expect(classifyWindowApp(process)).toMatchObject({ label, icon });
  });
});

describe('window titles', () => {
  it.each([
    ['News - Google Chrome', 'News'],
    ['News - google chrome', 'News'],
    ['Docs - Microsoft\u200b Edge', 'Docs'],
    ['Docs - Microsoft Edge', 'Docs'],
    ['main.ts - project - Visual Studio Code', 'main.ts - project'],
    ['Chrome - Google Chrome is great', 'Chrome - Google Chrome is great'],
    ['Chat - Discord - Brave', 'Chat'],
  ])('%j shows as %j', (title, shown) => expect(cleanWindowTitle(title)).toBe(shown));
});

it.each([
  [40, 40, 95],
  [10, 40, 25],
  [0, 0, 0],
])('progress %i of %i fills %i %%', (step, total, percent) => expect(progressPercent(step, total)).toBe(percent));
