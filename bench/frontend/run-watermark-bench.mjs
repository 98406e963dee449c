// The watermark benchmark: one repeating tile against the copy-by-copy painting, on the dialog's
// densest values at 7680 x 4320 and on the defaults, in WebKitGTK (software raster) and, as the
// peer, in headless Chromium. Usage: node bench/frontend/run-watermark-bench.mjs [BUILD_DIR]
import { runPageBench } from './pageBench.mjs';

await runPageBench('watermark', 'runWatermarkBench');
