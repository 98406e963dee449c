// Frameless windows move by their drag areas: a primary-button press inside an element marked
// `data-drag-region`, and not on a control or inside `data-no-drag`, hands the move to the shell.
import { call } from '../core/commands';
import { isInShell } from '../core/transport';

const CONTROLS = 'button, input, select, textarea, a, [role="switch"], [role="radio"], [data-no-drag]';

export function isDragPress(target: Element | null, button: number): boolean {
  if (button !== 0 || !target) return false;
  const region = target.closest('[data-drag-region]');
  if (!region) return false;
  const control = target.closest(CONTROLS);
  return !control || !region.contains(control) || control === region;
}

export function installWindowDragging(doc: Document = document): void {
  doc.addEventListener('pointerdown', (event) => {
    if (!isInShell() || !isDragPress(event.target as Element | null, event.button)) return;
    call('plugin:window|start_dragging').catch((error: unknown) => console.error('Window drag failed:', error));
  });
}
