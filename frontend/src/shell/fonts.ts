// Inter and Montserrat, weights 400-700, loaded on demand once per page. Each sheet declares one
// face per Unicode subset (swap display, WOFF2 before WOFF); the bundler adds each sheet once.

const FONT_SHEETS: readonly (() => Promise<unknown>)[] = [
  () => import('@fontsource/inter/400.css'),
  () => import('@fontsource/inter/500.css'),
  () => import('@fontsource/inter/600.css'),
  () => import('@fontsource/inter/700.css'),
  () => import('@fontsource/montserrat/400.css'),
  () => import('@fontsource/montserrat/500.css'),
  () => import('@fontsource/montserrat/600.css'),
  () => import('@fontsource/montserrat/700.css'),
];

/** A loader that requests `sheets` on its first call and does nothing afterwards. */
export function createFontLoader(sheets: readonly (() => Promise<unknown>)[]): () => Promise<void> {
  let requested = false;
  return async () => {
    if (requested) return;
    requested = true;
    // Failures are left to surface: the page keeps its fallback fonts.
    await Promise.all(sheets.map((load) => load()));
  };
}

export const loadFonts = createFontLoader(FONT_SHEETS);
