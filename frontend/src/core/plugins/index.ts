export * as fs from './fs';
export * as dialog from './dialog';
export * as clipboard from './clipboard';
export * as globalShortcut from './globalShortcut';
export * as opener from './opener';
export * as autostart from './autostart';
export * as path from './path';
