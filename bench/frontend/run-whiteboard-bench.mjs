// The whiteboard benchmark (5,000 items under the pointer): in WebKitGTK (the engine users run,
// software raster) and, as the peer, in headless Chromium.
// Usage: node bench/frontend/run-whiteboard-bench.mjs [BUILD_DIR]
import { runPageBench } from './pageBench.mjs';

await runPageBench('whiteboard', 'runWhiteboardBench');
