export * from './types';
export * from './guards';
export * from './defaults';
export * from './ids';
export * from './order';
