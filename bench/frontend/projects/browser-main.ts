import { runProjectBench } from './project-bench';

async function nativeInflate(bytes: Uint8Array): Promise<unknown> {
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new DecompressionStream('gzip'));
  return JSON.parse(await new Response(stream).text());
}

declare global {
  interface Window {
    runProjectBench(): Promise<string[]>;
    __ready: boolean;
  }
}
window.runProjectBench = () => runProjectBench('the browser\'s DecompressionStream', nativeInflate);
window.__ready = true;
