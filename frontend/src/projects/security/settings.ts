// Key material and cost of the project protection block.
//
// The metadata passphrase and salt are not secrets. Every copy of the app carries them, so anyone
// can decrypt the metadata (the locked flag and the expiry date) and write a new one: the expiry
// is a promise this app keeps when it opens a file, not a lock. Only the password keeps content
// private. The two texts must never change: every build reads files written by every other one.
export const PROJECT_META_PASSPHRASE = 'vantorel-project-metadata-v1:lock-and-expiry-flags:not-a-secret';
export const PROJECT_META_SALT = 'vantorel.project.meta.salt.1';

export const META_KEY_ITERATIONS = 100_000;
export const PASSWORD_KEY_ITERATIONS = 150_000;
export const SALT_BYTES = 16;
export const IV_BYTES = 12;
