// The whiteboard with pictures: pasting a 4K screenshot, panning and zooming a board of fifty
// full-HD pictures and 2,000 items, and saving that board as PNG. In WebKitGTK (the engine users
// run, software raster) and, as the peer, in headless Chromium.
// Usage: node bench/frontend/run-board-images-bench.mjs [BUILD_DIR]
import { runPageBench } from './pageBench.mjs';

await runPageBench('board-images', 'runBoardImagesBench');
