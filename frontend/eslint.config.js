// Lint rules for the front end: the recommended JavaScript and TypeScript sets and the rules of
// hooks. Formatting is Prettier's (.prettierrc.json), never the linter's.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

const FEATURES = {
  regex: '^(\\.\\./)+(shell|whiteboard|editor|projects|capture|recording|annotation|ocr|entries)(/|$)',
  message: 'The engine imports no feature; pass what it needs in.',
};

const FEATURE_NAMES = ['editor', 'whiteboard', 'projects', 'capture', 'recording', 'annotation', 'ocr'];

/** What a feature may not import: the shell, and any other feature's insides past its index.ts. */
const featurePatterns = (feature) => [
  {
    regex: '^(\\.\\./)+shell(/|$)',
    message: 'Features use the services in core/, never the shell that hosts them.',
  },
  {
    regex: `^(\\.\\./)+(${FEATURE_NAMES.filter((other) => other !== feature).join('|')})/`,
    message: `A feature imports another only through its front door: '../<feature>' (its index.ts).`,
  },
];

/**
 * The engine's folders from the bottom up: the item model, geometry, the small widgets every panel
 * shares, hit tests and drawing, the kind table, the store, then the gestures and the surfaces.
 */
const ENGINE_LAYERS = [
  'model',
  'geometry',
  'panels',
  'swatches',
  'hit',
  'connectors',
  'render',
  'kinds',
  'export',
  'store',
  'eraser',
  'tools',
  'strokes',
  'text',
  'keys',
  'callouts',
  'effects',
  'options',
  'renderer',
  'surface',
];
// A folder left out of the order would go unchecked.
const unlisted = readdirSync(join(import.meta.dirname, 'src/engine'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && !ENGINE_LAYERS.includes(entry.name))
  .map((entry) => entry.name);
if (unlisted.length > 0) throw new Error(`engine folders missing from ENGINE_LAYERS: ${unlisted.join(', ')}`);

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  // Features reach the desktop through the services in core/; the shell is the app's root
  // (providers, views, modes) and is imported by nothing but the page entries. A feature meets
  // another only through that feature's index.ts, its front door.
  ...FEATURE_NAMES.map((feature) => ({
    files: [`src/${feature}/**/*.{ts,tsx}`],
    // A test may run its feature inside the shell's test window (the mode switches it hosts).
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': ['error', { patterns: featurePatterns(feature) }],
    },
  })),
  {
    // Project files take the desktop's file access as a parameter and never touch the transport.
    files: ['src/projects/**/*.{ts,tsx}'],
    ignores: ['src/projects/**/*.test.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            ...featurePatterns('projects'),
            {
              regex: '^(\\.\\./)+(shell|core)(/|$)',
              message: 'Project files take the file access they need as a parameter.',
            },
          ],
        },
      ],
    },
  },
  {
    // The services sit below everything else in the front end and import none of it.
    files: ['src/core/**/*.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex:
                '^(\\.\\./)+(shell|engine|whiteboard|editor|projects|capture|recording|annotation|ocr|entries)(/|$)',
              message: 'core/ is the bottom layer of the front end; pass what it needs in.',
            },
          ],
        },
      ],
    },
  },
  {
    // The drawing engine serves every feature and so may know none of them.
    files: ['src/engine/**/*.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': ['error', { patterns: [FEATURES] }],
    },
  },
  // Inside the engine each folder imports only the folders below it, so its import graph has no
  // circle. (These settings replace the one above for the folders' own code, so they repeat it.)
  ...ENGINE_LAYERS.map((folder, rank) => ({
    files: [`src/engine/${folder}/**/*.{ts,tsx}`],
    // A test may drive its folder through the layers above it.
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            FEATURES,
            ...(rank + 1 < ENGINE_LAYERS.length
              ? [
                  {
                    regex: `^(\\.\\./)+(${ENGINE_LAYERS.slice(rank + 1).join('|')})(/|$)`,
                    message: `engine/${folder} imports only the folders before it in ENGINE_LAYERS (eslint.config.js).`,
                  },
                ]
              : []),
          ],
        },
      ],
    },
  })),
);
