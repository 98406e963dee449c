import { StrictMode, useEffect, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { setEngineLog } from '../engine/log';
import { currentWindow, frontendLogger, isInShell } from '../core';

function ShowWhenMounted({ children }: { children: ReactNode }) {
  useEffect(() => {
    document.documentElement.dataset.rendered = 'true';
    // The window is created hidden; it appears once its page has something to show.
    if (isInShell()) void currentWindow.show().catch((e: unknown) => console.error('Showing the window failed:', e));
  }, []);
  return <>{children}</>;
}

export function mountPage(node: ReactNode, options: { showWindow?: boolean } = {}): void {
  setEngineLog((line) => frontendLogger.info(line));
  const root = document.getElementById('root');
  if (!root) throw new Error('The page has no #root element');
  createRoot(root).render(
    <StrictMode>{options.showWindow === false ? node : <ShowWhenMounted>{node}</ShowWhenMounted>}</StrictMode>,
  );
}
