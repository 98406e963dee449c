import { resolve } from 'node:path';
import { configDefaults, defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// One HTML page per window; the back end serves them from the embedded asset table.
export const PAGES = [
  'index',
  'annotation-overlay',
  'annotation-sidebar',
  'color-toast',
  'eyedropper',
  'media-notification',
  'webcam-bubble',
] as const;

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 2048,
    rollupOptions: {
      input: Object.fromEntries(PAGES.map((p) => [p, resolve(__dirname, `${p}.html`)])),
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    // Slow suites run only when asked for (the ctest label "slow").
    exclude: [...configDefaults.exclude, ...(process.env.VANTOREL_SLOW_TESTS ? [] : ['src/**/*.slow.test.ts'])],
    environment: 'node',
    // The defaults (5 s a test, 10 s a hook) are met on an idle machine only: on two cores shared
    // with a build, a test that decodes or renders a large image takes several times as long.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
