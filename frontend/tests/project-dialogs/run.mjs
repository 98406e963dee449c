// Drives the project dialogs in headless Chromium with real keys and clicks. Exits non-zero when
// any check fails.
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withPage } from '../pixels/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const results = [];
const check = (name, ok, detail = '') => results.push({ name, ok, detail });

const answers = (page) => page.evaluate(() => window.answers.splice(0));
const settle = (page) => page.waitForTimeout(50);

try {
  await withPage(here, async (page) => {
    await page.waitForFunction(() => typeof window.openExport === 'function');

    // Enter in an empty password field does what the disabled Export button does: nothing.
    await page.evaluate(() => window.openExport({ lock: true }));
    const field = page.getByPlaceholder('Set a password');
    await field.waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('placeholder') === 'Set a password');
    await page.keyboard.press('Enter');
    await settle(page);
    check(
      'Enter with an empty password exports nothing',
      (await answers(page)).length === 0 && (await field.isVisible()),
    );
    await page.keyboard.type('s3cret');
    await page.keyboard.press('Enter');
    await settle(page);
    const locked = await answers(page);
    check(
      'Enter with a password exports it',
      JSON.stringify(locked) === JSON.stringify([{ password: 's3cret', expiresAt: null }]),
      JSON.stringify(locked),
    );

    // Expiry: switch it on, pick hours, confirm with the button.
    await page.evaluate(() => window.openExport({ lock: false, expiration: { value: 2, unit: 'days' } }));
    await page.getByRole('switch', { name: 'Set expiration' }).click();
    await page.getByRole('radio', { name: 'hours' }).click();
    const before = Date.now();
    await page.getByRole('button', { name: 'Export' }).click();
    await settle(page);
    const [expiring] = await answers(page);
    const delta = Date.parse(expiring?.expiresAt) - before;
    check(
      'expiry of 2 hours',
      expiring?.password === undefined && Math.abs(delta - 7_200_000) < 60_000,
      JSON.stringify(expiring),
    );

    await page.evaluate(() => window.openExport({ lock: false }));
    await page.getByTestId('project-dialog-backdrop').click({ position: { x: 5, y: 5 } });
    await settle(page);
    check('the backdrop cancels', JSON.stringify(await answers(page)) === '[null]');

    await page.evaluate(() => window.openExport({ lock: false }));
    await page.getByRole('switch', { name: 'Set expiration' }).click();
    await page.keyboard.press('Escape');
    await settle(page);
    check('Escape cancels the export options from a switch', JSON.stringify(await answers(page)) === '[null]');

    // A prompt replaced before it closes is answered as cancelled; the new one shows the error.
    await page.evaluate(() => window.openPrompt(0));
    await page.getByPlaceholder('Password').waitFor();
    check('first prompt shows no error', !(await page.getByText('Incorrect password — try again.').isVisible()));
    await page.evaluate(() => window.openPrompt(1));
    await settle(page);
    check('a replaced prompt answers null', JSON.stringify(await answers(page)) === '[null]');
    check('a later attempt shows the error line', await page.getByText('Incorrect password — try again.').isVisible());
    await page.waitForFunction(() => document.activeElement?.getAttribute('placeholder') === 'Password');
    await page.keyboard.press('Enter');
    await page.keyboard.type('pw');
    await page.keyboard.press('Enter');
    await settle(page);
    check('Enter submits only a typed password', JSON.stringify(await answers(page)) === '["pw"]');

    await page.evaluate(() => window.openPrompt(0));
    await page.getByPlaceholder('Password').waitFor();
    await page.getByRole('button', { name: 'Show password' }).click();
    await page.keyboard.press('Escape');
    await settle(page);
    check('Escape cancels the prompt from anywhere in it', JSON.stringify(await answers(page)) === '[null]');

    // The generic dialog in "set" mode refuses a mismatch, then confirms.
    await page.evaluate(() => window.openSetPassword());
    await page.getByPlaceholder('Confirm password').waitFor();
    await page.getByPlaceholder('Password', { exact: true }).fill('abc');
    await page.getByPlaceholder('Confirm password').fill('abd');
    await page.keyboard.press('Enter');
    check(
      'a mismatch shows its error',
      await page.getByRole('alert').filter({ hasText: 'Passwords do not match' }).isVisible(),
    );
    await page.getByPlaceholder('Confirm password').fill('abc');
    await page.keyboard.press('Enter');
    await settle(page);
    check('a match confirms', JSON.stringify(await answers(page)) === '["abc"]');

    // Unmounting with a prompt open answers it as cancelled instead of leaving the caller waiting.
    await page.evaluate(() => window.openPrompt(0));
    await page.getByPlaceholder('Password').waitFor();
    await page.evaluate(() => window.unmount());
    await settle(page);
    check('unmounting cancels an open prompt', JSON.stringify(await answers(page)) === '[null]');
  });
} catch (e) {
  check('dialog run', false, String(e));
}

let failed = 0;
for (const r of results) {
  console.log(`${r.ok ? 'ok  ' : 'FAIL'} ${r.name}${r.detail ? ` (${r.detail})` : ''}`);
  if (!r.ok) failed++;
}
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 || results.length === 0 ? 1 : 0);
