// Writing recognised text to the clipboard: the shell's clipboard, then the browser's, then a
// hidden text field copied by the document's copy command; the first that works wins.
import { writeText as shellWriteText } from '../core/plugins/clipboard';
import { isInShell } from '../core/transport';

export interface CopyStrategies {
  inShell(): boolean;
  shell(text: string): Promise<void>;
  browser: ((text: string) => Promise<void>) | null;
  /** True when the document's copy command reports success. */
  hiddenField(text: string): boolean;
}

function copyThroughHiddenField(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.readOnly = true;
  field.setAttribute('aria-hidden', 'true');
  field.style.cssText = 'position:fixed;left:-9999px;top:0;opacity:0;pointer-events:none';
  document.body.appendChild(field);
  const focused = document.activeElement as HTMLElement | null;
  try {
    field.select();
    field.setSelectionRange(0, text.length);
    return document.execCommand('copy');
  } finally {
    field.remove();
    focused?.focus?.();
  }
}

const pageCopyStrategies = (): CopyStrategies => ({
  inShell: isInShell,
  shell: shellWriteText,
  browser:
    typeof navigator !== 'undefined' && navigator.clipboard?.writeText
      ? (text) => navigator.clipboard.writeText(text)
      : null,
  hiddenField: copyThroughHiddenField,
});

/** True when some strategy wrote the text. */
export async function copyTextToClipboard(
  text: string,
  strategies: CopyStrategies = pageCopyStrategies(),
): Promise<boolean> {
  if (strategies.inShell()) {
    try {
      await strategies.shell(text);
      return true;
    } catch (e) {
      console.warn('[ocr] shell clipboard writeText failed', e);
    }
  }
  if (strategies.browser) {
    try {
      await strategies.browser(text);
      return true;
    } catch (e) {
      console.warn('[ocr] navigator.clipboard.writeText failed', e);
    }
  }
  try {
    if (strategies.hiddenField(text)) return true;
    console.error('[ocr] all clipboard copy strategies failed');
  } catch (e) {
    console.error('[ocr] all clipboard copy strategies failed', e);
  }
  return false;
}
