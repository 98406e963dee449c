// Text recognition's provider, card, boxes and canvas hooks in headless Chromium, against a fake
// `run_ocr_on_image` that the cases answer one call at a time. Exits non-zero when any case fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runDomSuite } from '../domSuite.mjs';

await runDomSuite(dirname(fileURLToPath(import.meta.url)));
