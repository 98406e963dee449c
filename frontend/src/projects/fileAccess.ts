// Where project bytes come from and go to: the desktop's dialogs and files inside the app, a
// download or a file chooser in a plain browser. The app hands its file access in, so project
// files stay free of the transport and run the same under tests.

export interface FileFilter {
  name: string;
  extensions: string[];
}

/** The desktop's dialogs and files as the app offers them; a plain browser has none (null). */
export interface ProjectFiles {
  save(options: { defaultPath: string; filters: FileFilter[] }): Promise<string | null>;
  open(options: { multiple: false; filters: FileFilter[] }): Promise<string | string[] | null>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  readFile(path: string): Promise<Uint8Array>;
  exists(path: string): Promise<boolean>;
}

/** True when written (or handed to the browser), false when the save dialog was dismissed. */
export async function saveProjectBytes(
  files: ProjectFiles | null,
  bytes: Uint8Array,
  defaultName: string,
  filter: FileFilter,
): Promise<boolean> {
  if (files) {
    const path = await files.save({ defaultPath: defaultName, filters: [filter] });
    if (!path) return false;
    await files.writeFile(path, bytes);
    return true;
  }
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/octet-stream' }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = defaultName;
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return true;
}

/** The chosen file's bytes, or null when nothing was chosen. */
export async function openProjectBytes(files: ProjectFiles | null, filter: FileFilter): Promise<Uint8Array | null> {
  if (files) {
    const chosen = await files.open({ multiple: false, filters: [filter] });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!path) return null;
    return files.readFile(path);
  }
  return chooseInBrowser(filter.extensions.map((e) => `.${e}`).join(','));
}

function chooseInBrowser(accept: string): Promise<Uint8Array | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    const done = () => input.remove();
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      done();
      if (!file) return resolve(null);
      file.arrayBuffer().then((b) => resolve(new Uint8Array(b)), reject);
    });
    input.addEventListener('cancel', () => {
      done();
      resolve(null);
    });
    document.body.appendChild(input);
    input.click();
  });
}

/** Save and open for one kind: the kind's default name and single filter. With `logAs`, a
 *  dialog or file failure is written to the console under that name before it is passed on. */
export async function saveKindBytes(
  files: ProjectFiles | null,
  bytes: Uint8Array,
  defaultName: string,
  filter: FileFilter,
  logAs?: string,
): Promise<boolean> {
  try {
    return await saveProjectBytes(files, bytes, defaultName, filter);
  } catch (e) {
    if (logAs) console.error(`${logAs} export failed:`, e);
    throw e;
  }
}

export async function openKindBytes(
  files: ProjectFiles | null,
  filter: FileFilter,
  logAs?: string,
): Promise<Uint8Array | null> {
  try {
    return await openProjectBytes(files, filter);
  } catch (e) {
    if (logAs) console.error(`${logAs} import failed:`, e);
    throw e;
  }
}
