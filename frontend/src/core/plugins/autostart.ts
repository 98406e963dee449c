// Start at log-in for the current user.
import { call } from '../commands';

export const enable = () => call('plugin:autostart|enable');
export const disable = () => call('plugin:autostart|disable');
export const isEnabled = () => call('plugin:autostart|is_enabled');
