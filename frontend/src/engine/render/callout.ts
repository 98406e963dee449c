import type { ShapeItem } from '../model';
import type { PaintState } from './paintState';

export function paintCallout(state: PaintState, callout: ShapeItem, editingTextId: string | null | undefined): void {
  void state;
  void callout;
  void editingTextId;
}
