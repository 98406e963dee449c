// The page's platform as far as keys go: Apple systems name the modifiers with their own symbols.

/** The platform the page reports ("" outside a browser). */
export const pagePlatform = (): string => (typeof navigator === 'undefined' ? '' : (navigator.platform ?? ''));

/** Whether a platform name is an Apple system's: a Mac, iPhone, iPad or iPod. */
export const isApple = (platform: string = pagePlatform()): boolean => /mac|iphone|ipad|ipod/i.test(platform);
