// The "Capture" button of a title bar and its menu: the capture rows from one table, each with
// its shortcut as key chips.
import { Camera, ChevronDown } from 'lucide-react';
import { useEffect, useState, type ComponentType, type CSSProperties, type ReactNode } from 'react';
import { ShortcutChips } from './ShortcutChips';
import { useOutsidePress } from './useOutsidePress';

export type CaptureId = 'fullshot' | 'multiscreen' | 'custom' | 'circle' | 'lasso' | 'scrolling' | 'screen-annotation';

/** The capture menu's rows in order, by hotkey id. */
const CAPTURE_ROWS: readonly { id: CaptureId; label: string }[] = [
  { id: 'fullshot', label: 'Fullscreen' },
  { id: 'multiscreen', label: 'Multi-Screen' },
  { id: 'custom', label: 'Rectangle' },
  { id: 'circle', label: 'Circle' },
  { id: 'lasso', label: 'Lasso' },
  { id: 'scrolling', label: 'Scroll Capture' },
  { id: 'screen-annotation', label: 'Annotation' },
];

export interface CaptureMenuLook {
  button: CSSProperties;
  menu: CSSProperties;
  row: CSSProperties;
  chip: CSSProperties;
  chipGap: number;
  Tooltip: ComponentType<{ text: string; children: ReactNode }>;
  tooltip: string;
}

interface CaptureMenuProps<Id extends CaptureId> {
  look: CaptureMenuLook;
  /** The rows this bar offers. */
  ids: readonly Id[];
  /** A row's label where it differs from the table's. */
  labelOf?(id: Id): string | undefined;
  /** The shortcut in force for a hotkey id; empty for none. */
  shortcutOf(id: Id): string;
  onPick(id: Id): void;
}

export function CaptureMenu<Id extends CaptureId>({ look, ids, labelOf, shortcutOf, onPick }: CaptureMenuProps<Id>) {
  const [open, setOpen] = useState(false);
  const ref = useOutsidePress(open, () => setOpen(false));
  // Escape closes the open menu, as a press outside it does.
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
  const rows = CAPTURE_ROWS.filter((row): row is { id: Id; label: string } => ids.includes(row.id as Id));
  return (
    <div ref={ref} style={{ position: 'relative' }}>
      <look.Tooltip text={look.tooltip}>
        <button
          type="button"
          aria-haspopup="menu"
          aria-expanded={open}
          style={look.button}
          onClick={() => setOpen((o) => !o)}
        >
          <Camera size={16} /> Capture <ChevronDown size={14} />
        </button>
      </look.Tooltip>
      {open && (
        <div role="menu" style={look.menu}>
          {rows.map(({ id, label }) => {
            const shortcut = shortcutOf(id);
            return (
              <button
                key={id}
                type="button"
                role="menuitem"
                style={look.row}
                onClick={() => {
                  setOpen(false);
                  onPick(id);
                }}
              >
                {labelOf?.(id) ?? label}
                {shortcut && <ShortcutChips shortcut={shortcut} chip={look.chip} gap={look.chipGap} />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
