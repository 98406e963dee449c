// The icon button of a title bar. Each bar gives its look once (sizes, how a disabled or pressed
// button shows, its tooltip) and gets a button that behaves the same in both bars.
import type { ComponentType, CSSProperties, ReactNode } from 'react';

interface BarLook {
  button: CSSProperties;
  disabled: CSSProperties;
  pressed: CSSProperties;
  Tooltip: ComponentType<{ text: string; children: ReactNode }>;
}

interface BarButtonProps {
  label: string;
  onClick(): void;
  disabled?: boolean;
  pressed?: boolean;
  /** The accessible name when it differs from the tooltip's label. */
  ariaLabel?: string;
  testId?: string;
  /** Shown as `data-copied`, for the copy button's outcome. */
  state?: string;
  children: ReactNode;
}

export type BarButtonComponent = (props: BarButtonProps) => ReactNode;

/** The bar's button in the bar's look. */
export function barButtonOf(look: BarLook): BarButtonComponent {
  return function BarButton(props: BarButtonProps) {
    return (
      <look.Tooltip text={props.label}>
        <button
          type="button"
          aria-label={props.ariaLabel ?? props.label}
          data-testid={props.testId}
          data-copied={props.state}
          aria-pressed={props.pressed}
          disabled={props.disabled}
          onClick={props.onClick}
          style={{
            ...look.button,
            ...(props.disabled ? look.disabled : {}),
            ...(props.pressed ? look.pressed : {}),
          }}
        >
          {props.children}
        </button>
      </look.Tooltip>
    );
  };
}
