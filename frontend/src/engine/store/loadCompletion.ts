// What the editor store fills into loaded arrows and text items that lack a field.
import type { ArrowStroke, TextItem } from '../model';

const ARROW_FILL: Omit<ArrowStroke, 'id'> = {
  type: 'arrow',
  startX: 0,
  startY: 0,
  endX: 0,
  endY: 0,
  width: 2,
  color: '#000000',
  opacity: 100,
  style: 'solid',
  headType: 'triangle',
  zIndex: 0,
};

const TEXT_FILL: Omit<TextItem, 'id' | 'rotation'> = {
  type: 'text',
  text: '',
  x: 0,
  y: 0,
  fontSize: 16,
  fontFamily: 'Inter',
  color: '#000000',
  opacity: 100,
  zIndex: 0,
};

function complete<T extends object>(item: T, fill: object): T {
  const given = item as Record<string, unknown>;
  const missing = Object.entries(fill).filter(([key]) => given[key] === undefined);
  return missing.length === 0 ? item : ({ ...item, ...Object.fromEntries(missing) } as T);
}

export const completeArrow = (arrow: ArrowStroke): ArrowStroke => complete(arrow, ARROW_FILL);
export const completeTextItem = (text: TextItem): TextItem => complete(text, TEXT_FILL);
