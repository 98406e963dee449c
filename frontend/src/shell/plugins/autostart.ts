// Start at log-in for the current user.
import { invoke } from '../api';

export const enable = () => invoke<void>('plugin:autostart|enable');
export const disable = () => invoke<void>('plugin:autostart|disable');
export const isEnabled = () => invoke<boolean>('plugin:autostart|is_enabled');
