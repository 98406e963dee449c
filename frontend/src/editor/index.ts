// The screenshot editor's public face: exports of annotated work and the watermark.
export * from './export';
export * from './watermark';
