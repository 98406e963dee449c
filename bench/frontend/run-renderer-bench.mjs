// The render engine benchmark: in WebKitGTK (the engine users run, software raster) and, as the
// peer, in headless Chromium. Usage: node bench/frontend/run-renderer-bench.mjs [BUILD_DIR]
import { runPageBench } from './pageBench.mjs';

await runPageBench('renderer', 'runRendererBench');
