import { describe, expect, it } from 'vitest';
import { importFailure } from './importFailure';
import { readScreenshotProject, SCREENSHOT_MESSAGES } from './screenshotFile';
import { whiteboardArgs } from './testing';
import { encodeWhiteboardProject } from './whiteboardFile';

describe('what a screenshot import that fails tells the user', () => {
  it.each([
    ['not a project at all', new TextEncoder().encode('hello'), SCREENSHOT_MESSAGES.decompress],
    ['a whiteboard opened as a screenshot', null, SCREENSHOT_MESSAGES.invalid],
  ])('%s', async (_name, given, notice) => {
    const bytes = given ?? (await encodeWhiteboardProject(whiteboardArgs()));
    const error = await readScreenshotProject(bytes).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(importFailure(error, SCREENSHOT_MESSAGES)).toEqual({ notice, logged: true });
  });

  it('a failure the project files do not know gets the general text', () => {
    expect(importFailure(new Error('EACCES'), SCREENSHOT_MESSAGES).notice).toBe('Could not open this file.');
  });
});
