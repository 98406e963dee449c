import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../../../frontend/tests/pixels/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const lines = await withPage(here, (page) => page.evaluate(() => window.runProjectBench()));
for (const line of lines) console.log(line);
