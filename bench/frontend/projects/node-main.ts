import { gunzipSync } from 'node:zlib';
import { runProjectBench } from './project-bench';

const lines = await runProjectBench('Node zlib (native)', async (bytes) => JSON.parse(gunzipSync(bytes).toString('utf8')));
for (const line of lines) console.log(line);
