// The case list of a page of DOM checks run in headless Chromium: cases are named async bodies
// that throw on a mismatch; the page exposes `runDomCases` for the runner (`runDomSuite`).
export interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

const cases: [string, () => Promise<void>][] = [];

export const test = (name: string, run: () => Promise<void>) => void cases.push([name, run]);

export function expectEqual(actual: unknown, expected: unknown, what: string) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: got ${a}, wanted ${e}`);
}

/** Puts `runDomCases` on the page; after a failed case `cleanUp` takes down what it left mounted. */
export function exposeCases(cleanUp: () => Promise<void>) {
  (window as unknown as { runDomCases: (only?: string) => Promise<CaseResult[]> }).runDomCases = async (only) => {
    const results: CaseResult[] = [];
    for (const [name, run] of cases) {
      if (only && !name.includes(only)) continue;
      try {
        await run();
        results.push({ name, ok: true, detail: '' });
      } catch (e) {
        results.push({ name, ok: false, detail: e instanceof Error ? e.message : String(e) });
        await cleanUp().catch(() => undefined);
        document.getElementById('root')!.innerHTML = '';
      }
    }
    return results;
  };
  (window as unknown as { __ready: boolean }).__ready = true;
}
