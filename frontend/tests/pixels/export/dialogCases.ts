// The watermark dialog mounted for real: defaults per copy, "Apply" stores, Escape does not.
import { createElement, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import {
  WATERMARK_STORAGE_KEY,
  WatermarkDialog,
  WatermarkProvider,
  useWatermarkCopy,
  useWhiteboardWatermark,
  type SettingsStorage,
  type WatermarkValue,
} from '../../../src/editor';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

const settle = () => new Promise((r) => setTimeout(r, 30));

function memoryStorage(initial: Record<string, string>): SettingsStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v) };
}

const button = (host: HTMLElement, text: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === text) as HTMLButtonElement | undefined;

async function dialogOf(variant: 'editor' | 'whiteboard'): Promise<CaseResult> {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const storage = memoryStorage({
    [WATERMARK_STORAGE_KEY]: JSON.stringify({ text: 'Stored', font: 'Georgia', color: '#123456' }),
  });
  let copy: WatermarkValue | null = null;
  const Grab = () => {
    copy = useWatermarkCopy(variant);
    return null;
  };
  const tree: ReactNode =
    variant === 'editor'
      ? createElement(WatermarkProvider, { storage }, createElement(Grab), createElement(WatermarkDialog, { variant }))
      : createElement(
          WatermarkProvider,
          { storage: memoryStorage({}) },
          createElement(
            WatermarkProvider,
            { variant: 'whiteboard', storage },
            createElement(Grab),
            createElement(WatermarkDialog, { variant }),
          ),
        );
  const root = createRoot(host);
  try {
    flushSync(() => root.render(tree));
    await settle();
    const font = () =>
      (host.querySelector('[aria-label="Watermark Customization"] button') as HTMLButtonElement | null)?.textContent;
    flushSync(() => copy!.openDialog());
    const opened = font();
    button(host, 'Use default')!.click();
    await settle();
    const defaulted = font();
    // Escape leaves the stored record alone.
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await settle();
    const closedByEscape = !host.querySelector('[role="dialog"]');
    const afterEscape = JSON.parse(storage.data[WATERMARK_STORAGE_KEY]).font;
    flushSync(() => copy!.openDialog());
    button(host, 'Use default')!.click();
    await settle();
    button(host, 'Apply')!.click();
    await settle();
    const stored = JSON.parse(storage.data[WATERMARK_STORAGE_KEY]);
    const want = variant === 'editor' ? ['Inter', '#359E92'] : ['Arial', '#00A3FF'];
    const ok =
      opened === 'Georgia' &&
      defaulted === want[0] &&
      closedByEscape &&
      afterEscape === 'Georgia' &&
      stored.font === want[0] &&
      stored.color === want[1] &&
      stored.whiteboardEnabled === true &&
      !host.querySelector('[role="dialog"]');
    return {
      name: `the ${variant} dialog: "Use default" gives ${want.join(' and ')}, Escape stores nothing, "Apply" stores`,
      ok,
      detail: `opened ${opened}, default ${defaulted}, after Escape ${afterEscape}, stored ${stored.font} ${stored.color} ${stored.whiteboardEnabled}`,
    };
  } finally {
    root.unmount();
    host.remove();
  }
}

async function whiteboardCopyOutsideItsProvider(): Promise<CaseResult> {
  const host = document.createElement('div');
  let caught = '';
  const root = createRoot(host, { onUncaughtError: (e) => void (caught = (e as Error).message) });
  const Reader = () => {
    useWhiteboardWatermark();
    return null;
  };
  try {
    // Inside the editor copy only: the whiteboard copy is not there.
    flushSync(() =>
      root.render(createElement(WatermarkProvider, { storage: memoryStorage({}) }, createElement(Reader))),
    );
    await settle();
  } finally {
    root.unmount();
  }
  return {
    name: 'the whiteboard copy asked for outside its provider fails with the provider message',
    ok: caught === 'useWatermark must be used within a WatermarkProvider',
    detail: caught,
  };
}

export const DIALOG_CASES = [() => dialogOf('editor'), () => dialogOf('whiteboard'), whiteboardCopyOutsideItsProvider];
