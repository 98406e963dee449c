// The screenshot editor benchmark (a 3840 x 2160 screenshot with 500 items): in WebKitGTK (the
// engine users run, software raster) and, as the peer, in headless Chromium.
// Usage: node bench/frontend/run-editor-bench.mjs [BUILD_DIR]
import { runPageBench } from './pageBench.mjs';

await runPageBench('editor', 'runEditorBench');
