// A drawing canvas that fails to render must not take the editor with it: the screenshot stays
// on screen as a plain image and the failure goes to the log. A new capture tries the canvas again.
import { Component, type ReactNode } from 'react';
import { frontendLogger } from '../../core';

interface Props {
  /** The screenshot shown instead of a failed canvas. */
  dataUrl: string;
  width: number;
  height: number;
  /** A change (a new capture) gives the canvas another try. */
  resetKey: string;
  /** Told once the plain image has decoded, as the canvas tells of its background. */
  onShown?(dataUrl: string): void;
  children?: ReactNode;
}

interface State {
  failedFor: string | null;
}

export class CanvasFallback extends Component<Props, State> {
  override state: State = { failedFor: null };

  static getDerivedStateFromError(): Partial<State> {
    return { failedFor: '' };
  }

  override componentDidCatch(error: Error): void {
    this.setState({ failedFor: this.props.resetKey });
    frontendLogger.error(`[screenshot-konva] Konva canvas crashed: ${error?.message ?? String(error)}`);
  }

  override render(): ReactNode {
    const { failedFor } = this.state;
    if (failedFor === null || (failedFor !== '' && failedFor !== this.props.resetKey)) return this.props.children;
    const { dataUrl, width, height, onShown } = this.props;
    return (
      <img
        src={dataUrl}
        alt="Captured screenshot"
        data-testid="editor-plain-image"
        draggable={false}
        onLoad={() => requestAnimationFrame(() => requestAnimationFrame(() => onShown?.(dataUrl)))}
        style={{ position: 'absolute', left: 0, top: 0, width, height, pointerEvents: 'none', userSelect: 'none' }}
      />
    );
  }
}
