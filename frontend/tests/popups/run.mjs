// Behaviour of the tool popups and of the arrow bar's colour dialog in a real DOM (headless
// Chromium): Escape and outside presses, clicks, dragging and sliders. Exits non-zero when any
// case fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runDomSuite } from '../domSuite.mjs';

await runDomSuite(dirname(fileURLToPath(import.meta.url)));
