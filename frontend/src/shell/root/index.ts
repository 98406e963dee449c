export { App } from './App';
export { AppProviders } from './AppProviders';
export { ErrorBoundary } from './ErrorBoundary';
