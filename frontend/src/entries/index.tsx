import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { loadFonts } from '../shell/fonts';
import { whenIdle } from '../shell/preload';
import { App, AppProviders, ErrorBoundary } from '../shell/root';
import { installWindowDragging } from '../shell/windowDrag';

const root = document.getElementById('root');
if (!root) throw new Error('The page has no #root element');
createRoot(root).render(
  <StrictMode>
    <ErrorBoundary>
      <AppProviders>
        <App />
      </AppProviders>
    </ErrorBoundary>
  </StrictMode>,
);
installWindowDragging();
whenIdle(() => void loadFonts().catch(() => undefined), {
  requestIdleCallback: globalThis.requestIdleCallback?.bind(globalThis),
  setTimeout: (task) => setTimeout(task, 50),
});
