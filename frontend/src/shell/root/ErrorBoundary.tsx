import { Component, type ErrorInfo, type ReactNode } from 'react';
import { currentWindow } from '../../core/api';
import { isInShell } from '../../core/transport';

interface State {
  error: Error | null;
}

/** The last line of defence: a render error replaces the page by its message and stack. */
export class ErrorBoundary extends Component<{ children?: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error('ErrorBoundary caught an error', error, info.componentStack);
    // The window waits for its first view before it shows; a page that failed must show anyway.
    if (isInShell()) void currentWindow.show().catch(() => undefined);
  }

  override render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return <ErrorPanel error={error} />;
  }
}

export function ErrorPanel({ error }: { error: Error }) {
  return (
    <div
      role="alert"
      style={{
        position: 'fixed',
        inset: 0,
        background: 'red',
        color: 'white',
        padding: 20,
        zIndex: 999999,
        overflow: 'auto',
      }}
    >
      <pre style={{ whiteSpace: 'pre-wrap' }}>{error.message}</pre>
      <pre style={{ whiteSpace: 'pre-wrap' }}>{error.stack}</pre>
    </div>
  );
}
