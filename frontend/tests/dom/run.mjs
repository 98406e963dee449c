// Behaviour of the main window's React views in a real DOM (headless Chromium): key handling,
// clicks and mounting, which the Node tests cannot reach. Exits non-zero when any case fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runDomSuite } from '../domSuite.mjs';

await runDomSuite(dirname(fileURLToPath(import.meta.url)));
