export * from './itemOptions';
