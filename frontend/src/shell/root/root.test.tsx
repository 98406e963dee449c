import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { useHotkeys } from '../hotkeys';
import { useScreenshot } from '../modes';
import { App } from './App';
import { AppProviders } from './AppProviders';
import { ErrorPanel } from './ErrorBoundary';
import { regionConfirmedDetail } from './usePendingRegionPicks';

describe('the main window root', () => {
  it('mounts every provider and starts on the launcher with its eleven buttons in order', () => {
    const html = renderToString(
      <AppProviders>
        <App />
      </AppProviders>,
    );
    const labels = [...html.matchAll(/aria-label="([^"]+)"/g)].map((m) => m[1]);
    expect(labels).toEqual([
      'Fullscreen',
      'Rectangle',
      'Whiteboard',
      'Scroll Capture',
      'Gif',
      'Screen Recorder',
      'Voice Over',
      'Screen Annotation',
      'Color Picker',
      'Upload',
      'Close',
    ]);
    expect(html).toContain('/button_icons/screen_annotation_button.svg');
  });

  it.each([
    ['useHotkeys', () => useHotkeys(), 'useHotkeys must be used within a HotkeyProvider'],
    ['useScreenshot', () => useScreenshot(), 'useScreenshot must be used within a ScreenshotProvider'],
  ])('%s outside its provider throws its text', (_, hook, text) => {
    const Probe = () => {
      hook();
      return null;
    };
    expect(() => renderToString(<Probe />)).toThrow(text);
  });

  it('the error panel shows the message and the stack', () => {
    const error = new Error('boom');
    error.stack = 'Error: boom\n    at Thing (thing.tsx:1:1)';
    const html = renderToString(<ErrorPanel error={error} />);
    expect(html).toContain('<pre style="white-space:pre-wrap">boom</pre>');
    expect(html).toContain('at Thing (thing.tsx:1:1)');
    expect(html).toContain('z-index:999999');
  });

  it('a confirmed pick carries the frozen image size for scaling to the screen', () => {
    const image = { data: 'AA==', width: 3840, height: 2160 };
    expect(regionConfirmedDetail({ x: 10, y: 20, width: 300, height: 200 }, image)).toEqual({
      x: 10,
      y: 20,
      width: 300,
      height: 200,
      captureWidth: 3840,
      captureHeight: 2160,
    });
    expect(regionConfirmedDetail({ x: 0, y: 0, width: 1, height: 1 }, image, { fps: 30 })).toMatchObject({
      settings: { fps: 30 },
      captureWidth: 3840,
    });
  });
});
