// What the whiteboard's title bar decides, apart from how it looks: each rule takes what it needs,
// so it can be checked without a page.
import { SELECTION_KEYS, WHITEBOARD_LIST_KEYS, type SelectionKey, type WhiteboardListKey } from '../../engine/kinds';
import { mapLists } from '../../engine/model';
import type { ItemStoreState } from '../../engine/store';
import type { WhiteboardItemLists } from '../../projects';

type BoardState = Pick<ItemStoreState, WhiteboardListKey | SelectionKey | 'selectedIds'>;

/** The multi-selection together with every single selection. */
export function headerSelection(state: BoardState): Set<string> {
  const ids = new Set(state.selectedIds);
  for (const key of SELECTION_KEYS) {
    const id = state[key];
    if (id) ids.add(id);
  }
  return ids;
}

export const isBoardEmpty = (state: BoardState): boolean =>
  WHITEBOARD_LIST_KEYS.every((key) => state[key].length === 0);

type ClearAction =
  { kind: 'delete-selected'; label: string } | { kind: 'launcher'; label: string } | { kind: 'confirm'; label: string };

/** The clear button's label and what a press does. */
export function clearAction(state: BoardState): ClearAction {
  const n = state.selectedIds.size;
  if (n > 0) return { kind: 'delete-selected', label: `Delete ${n} selected` };
  if (isBoardEmpty(state)) return { kind: 'launcher', label: 'Go to Launcher' };
  return { kind: 'confirm', label: 'Clear whiteboard' };
}

/** The board's lists, or only the items whose ids are given. */
export function boardLists(state: BoardState, only?: ReadonlySet<string>): WhiteboardItemLists {
  return mapLists(state, WHITEBOARD_LIST_KEYS, (list) => (only ? list.filter((item) => only.has(item.id)) : list));
}

const countOf = (lists: WhiteboardItemLists): number =>
  WHITEBOARD_LIST_KEYS.reduce((n, key) => n + lists[key].length, 0);

interface CopyInputs {
  state: BoardState;
  /** Whether the page can put a picture on the clipboard at all. */
  clipboardAvailable: boolean;
  render(lists: WhiteboardItemLists): Promise<string | null>;
  write(dataUrl: string): Promise<void>;
}

interface CopyOutcome {
  message: string;
  copied: boolean;
}

/** Copies the selection (or the whole board) as a picture; the outcome is what the bubble says. */
export async function copyBoard({ state, clipboardAvailable, render, write }: CopyInputs): Promise<CopyOutcome> {
  const selection = headerSelection(state);
  const lists = boardLists(state, selection.size > 0 ? selection : undefined);
  const n = countOf(lists);
  if (n === 0) return { message: selection.size > 0 ? 'Nothing to copy' : 'Whiteboard is empty', copied: false };
  if (!clipboardAvailable) return { message: 'Clipboard not supported', copied: false };
  try {
    const image = await render(lists);
    if (!image) throw new Error('Failed to render whiteboard image');
    await write(image);
  } catch (error) {
    console.error('Copy whiteboard failed:', error);
    return { message: 'Copy failed', copied: false };
  }
  const message = selection.size > 0 ? `Copied ${n} item${n === 1 ? '' : 's'}` : 'Copied to Clipboard';
  return { message, copied: true };
}

interface SavePictureInputs {
  kind: 'png' | 'pdf';
  render(): Promise<string | null>;
  /**
   * The dialog and write, handed the render to run once a file is chosen; false when the user
   * dismissed the dialog. Throws when the save failed.
   */
  save(render: () => Promise<string>): Promise<boolean>;
}

interface SaveOutcome {
  kind: 'success' | 'error';
  message: string;
}

/** What the user is told once a board file is written: nothing on screen changes otherwise. */
const SAVED_MESSAGES = {
  png: 'Image saved.',
  pdf: 'PDF saved.',
  project: 'Project exported successfully.',
} as const;

/**
 * Saves the board, rendered once the user has chosen where; what to tell the user, or null when
 * the dialog was dismissed. A save that did not happen is said, not only logged: the user would
 * look for the file; one that did is confirmed, as the dialog closing alone says nothing.
 */
export async function saveBoardPicture({ kind, render, save }: SavePictureInputs): Promise<SaveOutcome | null> {
  const rendered = async () => {
    const image = await render();
    if (!image) throw new Error('Failed to render whiteboard image');
    return image;
  };
  try {
    return (await save(rendered)) ? { kind: 'success', message: SAVED_MESSAGES[kind] } : null;
  } catch (error) {
    console.error(kind === 'png' ? 'PNG export failed:' : 'PDF export failed:', error);
    return { kind: 'error', message: 'Export failed.' };
  }
}
