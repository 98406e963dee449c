// Picking an image file: the shell's open dialog inside the shell, a file input in a browser.
import { dialog, fs } from './plugins';
import { isInShell } from './transport';

const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp'] as const;

/** The image type of a file name by its extension; PNG for anything else. */
function imageTypeOf(path: string): string {
  const ext = path.split('.').pop()?.toLowerCase() ?? '';
  if (ext === 'jpg' || ext === 'jpeg') return 'image/jpeg';
  if (ext === 'webp' || ext === 'gif' || ext === 'bmp') return `image/${ext}`;
  return 'image/png';
}

interface PickedImage {
  bytes?: Uint8Array;
  type: string;
  file?: File;
}

function browserPick(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/*';
    input.onchange = () => {
      const file = input.files?.[0] ?? null;
      resolve(file && file.type.startsWith('image/') ? file : null);
    };
    input.oncancel = () => resolve(null);
    input.click();
  });
}

/** One image, or null when the pick is cancelled. */
export async function pickImageFile(): Promise<PickedImage | null> {
  if (!isInShell()) {
    const file = await browserPick();
    return file && { file, type: file.type };
  }
  const path = await dialog.open({ multiple: false, filters: [{ name: 'Images', extensions: [...IMAGE_EXTENSIONS] }] });
  if (typeof path !== 'string') return null;
  return { bytes: await fs.readFile(path), type: imageTypeOf(path) };
}

export function readFileAsDataUrl(picked: PickedImage): Promise<string> {
  const blob = picked.file ?? new Blob([picked.bytes as BlobPart], { type: picked.type });
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error('Failed to read image'));
    reader.readAsDataURL(blob);
  });
}
