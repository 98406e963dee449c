// What the three project kinds share: the envelope around the payload, and the road from file
// bytes to a parsed envelope.
import { gunzipToText, gzipText, ProjectTooLargeError } from './gzip';
import {
  unwrapProjectSecurity,
  wrapProjectSecurity,
  type ProjectSecurity,
  type RequestPassword,
} from './security/block';

export interface ProjectEnvelope {
  format: string;
  version: number;
  createdAt: string;
  modifiedAt: string;
  security?: ProjectSecurity;
  [member: string]: unknown;
}

export interface DecodeOptions {
  requestPassword?: RequestPassword;
  /** The most text a file may inflate to; MAX_PROJECT_TEXT_BYTES when absent. */
  maxTextBytes?: number;
}

export interface ProjectKind {
  formatId: string;
  extension: string;
  version: number;
  filterName: string;
  defaultBase: string;
}

export const defaultFileName = (kind: ProjectKind) => `${kind.defaultBase}.${kind.extension}`;
export const kindFilter = (kind: ProjectKind) => ({ name: kind.filterName, extensions: [kind.extension] });

/** An empty password is no password: a file is either readable or really locked. */
export const hasPassword = (password: string | null | undefined): password is string =>
  typeof password === 'string' && password !== '';

/** Password and expiry as the write operations take them. */
export interface ProtectionArgs {
  password?: string | null;
  expiresAt?: string | null;
}

/** With a password the payload travels inside the security block and the visible members become
 *  the kind's placeholders. */
export async function encodeEnvelope(
  kind: ProjectKind,
  payload: Record<string, unknown>,
  placeholders: Record<string, unknown>,
  protection: ProtectionArgs,
  now: Date = new Date(),
): Promise<Uint8Array> {
  const locked = hasPassword(protection.password);
  const hidden = locked ? await gzipText(JSON.stringify(payload)) : new Uint8Array(0);
  const security = await wrapProjectSecurity(
    hidden,
    locked ? protection.password : undefined,
    protection.expiresAt ?? null,
  );
  const stamp = now.toISOString();
  const envelope: Record<string, unknown> = {
    format: kind.formatId,
    version: kind.version,
    createdAt: stamp,
    modifiedAt: stamp,
    ...(locked ? placeholders : payload),
  };
  if (security) envelope.security = security;
  return gzipText(JSON.stringify(envelope));
}

export interface ReadMessages {
  decompress: string;
  parse: string;
}

export interface KindMessages extends ReadMessages {
  invalid: string;
}

/** The damaged-file wording a kind shows, naming its own extension; only the "invalid" sentence
 *  differs in more than the extension. */
export function kindMessages(kind: ProjectKind, invalid: string): KindMessages {
  return {
    decompress: `Failed to decompress file. The file may be corrupted or not a valid .${kind.extension} file.`,
    parse: 'Failed to parse file contents. The file may be corrupted.',
    invalid,
  };
}

/** Bytes to the parsed JSON value. With `messages`, damage is reported in those words; without,
 *  the underlying error passes unchanged. A file over the size cap always says so. */
export async function parseProjectBytes(
  bytes: Uint8Array,
  messages?: ReadMessages,
  maxTextBytes?: number,
): Promise<unknown> {
  let text: string;
  try {
    text = await gunzipToText(bytes, maxTextBytes);
  } catch (e) {
    if (e instanceof ProjectTooLargeError || !messages) throw e;
    throw new Error(messages.decompress, { cause: e });
  }
  try {
    return JSON.parse(text);
  } catch (e) {
    if (!messages) throw e;
    throw new Error(messages.parse, { cause: e });
  }
}

/** The members every screenshot and whiteboard file starts with, for the given kind. */
export function hasEnvelopeHeader(value: unknown, formatId: string): value is ProjectEnvelope {
  return (
    isRecord(value) &&
    value.format === formatId &&
    typeof value.version === 'number' &&
    value.version >= 1 &&
    typeof value.createdAt === 'string' &&
    typeof value.modifiedAt === 'string'
  );
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The members a file's content is read from: the envelope itself, or for a locked file the
 *  hidden payload once the password has opened it. */
export async function openPayload(
  envelope: ProjectEnvelope,
  messages: KindMessages,
  options: DecodeOptions,
): Promise<Record<string, unknown>> {
  const hidden = await unwrapProjectSecurity(envelope.security, gunzipToText, options.requestPassword);
  return hidden === null ? envelope : parseHiddenPayload(hidden, messages);
}

/** The hidden payload of a locked file, which must be a JSON object like the visible one. */
export function parseHiddenPayload(
  text: string,
  messages: { parse: string; invalid: string },
): Record<string, unknown> {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (e) {
    throw new Error(messages.parse, { cause: e });
  }
  if (!isRecord(value)) throw new Error(messages.invalid);
  return value;
}
