export * from './api';
export { isInShell, setShellTransport, shellTransport } from './transport';
export type { EventCallback, EventMessage, InvokeArgs, InvokeOptions, ListenOptions, ShellTransport, Unlisten } from './transport';
