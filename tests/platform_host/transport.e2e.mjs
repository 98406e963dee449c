// The invoke channel and events, end to end through the real shell host.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { basename } from 'node:path';
import { runCases, startApp, startDisplay } from '../e2e/harness.mjs';

// The host's process: the driver's child running our binary.
function hostPid(driverPid, binaryPath) {
  const name = basename(binaryPath).slice(0, 15);
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (comm === name && ppid === driverPid) return Number(entry);
    } catch {
      /* gone meanwhile */
    }
  }
  return null;
}

const rssBytes = (pid) => {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(m[1]) * 1024;
};

const binary = process.argv[2];
const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const json = { 'Content-Type': 'application/json' };
  // WebDriver lists window handles in no fixed order: find main by the label the host gave it.
  const byLabel = async () => {
    const out = {};
    for (const h of await app.windowHandles()) {
      await app.switchTo(h);
      const label = (await app.run(() => window.__VANTOREL__.label)).ok;
      if (label === 'main') out.main = h;
      else out.other = h;
    }
    return out;
  };

  const ok = await runCases([
    [
      'a sync command resolves with its result and sees the calling window',
      async () => {
        const r = await app.run((h) => window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'hé "x"', extra: 1 }), h), json);
        assert.deepEqual(r.ok, { text: 'hé "x"', window: 'main' });
      },
    ],
    [
      'async commands resolve, also many at once',
      async () => {
        const r = await app.run(async (h) => {
          const all = await Promise.all(
            Array.from({ length: 50 }, (_, n) => window.__VANTOREL__.invoke('echo_async', JSON.stringify({ n }), h)),
          );
          return all.map((x) => x.n);
        }, json);
        assert.deepEqual(r.ok, Array.from({ length: 50 }, (_, n) => n));
      },
    ],
    [
      'an error rejects with its exact text',
      async () => {
        const r = await app.run((h) => window.__VANTOREL__.invoke('fail', '{}', h), json);
        assert.deepEqual(r, { err: 'Capture already in progress' });
      },
    ],
    [
      'argument errors reach the page unchanged',
      async () => {
        const r = await app.run((h) => window.__VANTOREL__.invoke('echo_async', JSON.stringify({ n: 1.5 }), h), json);
        assert.match(r.err, /^invalid args `n` for command `echo_async`: invalid type: floating point `1\.5`, expected u32$/);
      },
    ],
    [
      'raw bodies with x-ts-ms arrive intact, also those sent in parts, from any view of a buffer',
      async () => {
        const r = await app.run(async () => {
          const MiB = 1024 * 1024;
          const bytes = new Uint8Array(40 * MiB + 7);
          let x = 12345;
          for (let i = 0; i < bytes.length; i++) {
            x = (x * 1103515245 + 12345) >>> 0;
            bytes[i] = x >>> 24;
          }
          const digest = (view) => {
            let h = 2166136261;
            for (let i = 0; i < view.length; i++) h = Math.imul(h ^ view[i], 16777619) >>> 0;
            return { length: view.length, fnv1a: h, ts: '123.5' };
          };
          const headers = { 'Content-Type': 'application/octet-stream', 'x-ts-ms': '123.5' };
          const out = { got: [], want: [] };
          // one part, exactly one part, six parts, and a view into the middle of a buffer
          for (const view of [bytes.subarray(0, 3 * MiB + 7), bytes.subarray(0, 8 * MiB), bytes, bytes.subarray(5, 33 * MiB)]) {
            const body = view.byteOffset === 0 && view.length === bytes.length ? bytes.buffer : view;
            out.got.push(await window.__VANTOREL__.invoke('raw_digest', body, headers));
            out.want.push(digest(view));
          }
          out.tooLarge = await window.__VANTOREL__.invoke('raw_length', new Uint8Array(256 * MiB + 1), headers).catch(String);
          return out;
        });
        assert.deepEqual(r.ok.got, r.ok.want);
        assert.equal(r.ok.tooLarge, 'TypeError: The request body is larger than 256 MiB');
      },
    ],
    [
      'an event reaches every window, and one label only its window',
      async () => {
        const [first] = await app.windowHandles();
        await app.newWindow();
        const handles = await app.windowHandles();
        const second = handles.find((h) => h !== first);
        await app.switchTo(second);
        await app.open('app://localhost/index.html');
        const listen = () => {
          window.__heard = [];
          window.__VANTOREL__.listen('probe', (event, id, payload) => window.__heard.push(payload.to));
          return window.__VANTOREL__.label;
        };
        const secondLabel = (await app.run(listen)).ok;
        await app.switchTo(first);
        assert.equal((await app.run(listen)).ok, 'main');
        await app.run((h) => window.__VANTOREL__.invoke('emit_now', JSON.stringify({ event: 'probe' }), h), json);
        await app.run(
          (h, t) => window.__VANTOREL__.invoke('emit_now', JSON.stringify({ event: 'probe', target: t }), h),
          json,
          secondLabel,
        );
        await new Promise((r) => setTimeout(r, 300));
        assert.deepEqual((await app.run(() => window.__heard)).ok, ['all']);
        await app.switchTo(second);
        assert.deepEqual((await app.run(() => window.__heard)).ok, ['all', secondLabel]);
      },
    ],
    [
      'a page emits to other pages through the shell',
      async () => {
        const { main, other } = await byLabel();
        await app.switchTo(other);
        await app.run(() => {
          window.__heard = [];
        });
        await app.switchTo(main);
        await app.run((h) =>
          window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'probe', payload: { to: 'page' } }), h),
          json,
        );
        await new Promise((r) => setTimeout(r, 300));
        await app.switchTo(other);
        assert.deepEqual((await app.run(() => window.__heard)).ok, ['page']);
      },
    ],
    [
      'a window outside the granted ones cannot send events',
      async () => {
        const { main, other } = await byLabel();
        await app.switchTo(main);
        await app.run(() => {
          window.__heard = [];
        });
        await app.switchTo(other);
        const r = await app.run(
          (h) =>
            Promise.all(
              ['emit', 'emit_to'].map((c) =>
                window.__VANTOREL__
                  .invoke('plugin:event|' + c, JSON.stringify({ event: 'probe', target: 'main', payload: { to: 'stranger' } }), h)
                  .catch((e) => e),
              ),
            ),
          json,
        );
        assert.deepEqual(r.ok, ['Command plugin:event|emit not allowed by ACL', 'Command plugin:event|emit_to not allowed by ACL']);
        await new Promise((r) => setTimeout(r, 300));
        await app.switchTo(main);
        assert.deepEqual((await app.run(() => window.__heard)).ok, []);
      },
    ],
    [
      'hostile bodies are refused with their error and the app answers afterwards',
      async () => {
        const { main } = await byLabel();
        await app.switchTo(main);
        const r = await app.run(async () => {
          const url = '/__vantorel/invoke/echo_sync';
          const bridge = { 'x-vantorel-invoke': '1' };
          const asText = async (p) => {
            try {
              const res = await p;
              return res.status + ' ' + (await res.text());
            } catch (e) {
              return 'rejected ' + e.message;
            }
          };
          const out = {};
          // a same-origin form post cannot set the bridge's header
          out.form = await asText(fetch(url, { method: 'POST', body: '{"text":"x"}', headers: { 'Content-Type': 'text/plain' } }));
          out.blob = await asText(fetch(url, { method: 'POST', body: new Blob(['{"text":"x"}']), headers: bridge }));
          const form = new FormData();
          form.append('f', new Blob(['x']));
          out.formData = await asText(fetch(url, { method: 'POST', body: form, headers: bridge }));
          out.bridgeBlob = await window.__VANTOREL__.invoke('echo_sync', new Blob(['{}'])).catch((e) => 'rejected ' + e.message);
          const deep = '['.repeat(100000) + ']'.repeat(100000);
          out.deepEvent = await window.__VANTOREL__
            .invoke('plugin:event|emit', '{"event":"probe","payload":' + deep + '}')
            .catch((e) => String(e));
          out.deepArgs = await window.__VANTOREL__.invoke('echo_sync', '{"text":' + deep + '}').catch((e) => String(e));
          out.after = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'still here' }));
          return out;
        });
        assert.deepEqual(r.ok, {
          form: '403 Commands are invoked only through the app\'s bridge',
          blob: 'rejected Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string',
          formData: 'rejected Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string',
          bridgeBlob: 'rejected Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string',
          deepEvent: 'The request body nests deeper than 128 levels',
          deepArgs: 'The request body nests deeper than 128 levels',
          after: { text: 'still here', window: 'main' },
        });
      },
    ],
    [
      'a Blob inside a Request object or from another frame is refused and the app answers afterwards',
      async () => {
        const { main } = await byLabel();
        await app.switchTo(main);
        const r = await app.run(async () => {
          const url = '/__vantorel/invoke/echo_sync';
          const bridge = { 'x-vantorel-invoke': '1' };
          const asText = async (p) => {
            try {
              const res = await p;
              return res.status + ' ' + (await res.text());
            } catch (e) {
              return 'rejected ' + e.message;
            }
          };
          const blobRequest = () => new Request(url, { method: 'POST', body: new Blob(['{}']), headers: bridge });
          const frame = document.createElement('iframe');
          document.body.appendChild(frame);
          const out = {};
          out.request = await asText(fetch(blobRequest()));
          // options without a body leave the Request's own Blob in place
          out.requestWithOptions = await asText(fetch(blobRequest(), { headers: bridge }));
          out.requestWithBlobOptions = await asText(fetch(blobRequest(), { method: 'POST', body: new Blob(['{}']), headers: bridge }));
          out.frameBlob = await asText(fetch(url, { method: 'POST', body: new frame.contentWindow.Blob(['{}']), headers: bridge }));
          out.frameRequest = await asText(
            fetch(new frame.contentWindow.Request(location.origin + url, { method: 'POST', body: new Blob(['{}']), headers: bridge })),
          );
          // options that replace the Request's body with text are an ordinary call
          out.replacedBody = await asText(
            fetch(blobRequest(), { method: 'POST', body: JSON.stringify({ text: 'replaced' }), headers: { ...bridge, 'Content-Type': 'application/json' } }),
          );
          frame.remove();
          out.after = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'still here' }));
          return out;
        });
        const refused = 'rejected Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string';
        assert.deepEqual(r.ok, {
          request: refused,
          requestWithOptions: refused,
          requestWithBlobOptions: refused,
          frameBlob: refused,
          frameRequest: refused,
          replacedBody: '200 {"text":"replaced","window":"main"}',
          after: { text: 'still here', window: 'main' },
        });
      },
    ],
    [
      'bodies over their caps are refused without being sent whole, whatever length they claim, and the app answers afterwards',
      async () => {
        const { main } = await byLabel();
        await app.switchTo(main);
        const r = await app.run(async () => {
          const url = '/__vantorel/invoke/echo_sync';
          const bridge = { 'x-vantorel-invoke': '1' };
          const MiB = 1024 * 1024;
          const asText = async (p) => {
            try {
              const res = await p;
              return res.status + ' ' + (await res.text());
            } catch (e) {
              return 'rejected ' + e.message;
            }
          };
          const out = {};
          // over every cap: refused in the page before a byte goes out
          out.huge = await asText(fetch(url, { method: 'POST', body: 'a'.repeat(300 * MiB), headers: bridge }));
          out.hugeBuffer = await asText(fetch(url, { method: 'POST', body: new Uint8Array(257 * MiB), headers: bridge }));
          const xhr = new XMLHttpRequest();
          xhr.open('POST', url);
          try {
            xhr.send({ toString: () => 'a'.repeat(300 * MiB) });
            out.xhr = 'sent';
          } catch (e) {
            out.xhr = 'thrown ' + e.message;
          }
          // one request carries one part at most: a longer body goes through the bridge in parts
          out.onePart = await asText(fetch(url, { method: 'POST', body: new Uint8Array(8 * MiB + 1), headers: bridge }));
          // a false length changes nothing
          out.falseLength = await asText(fetch(url, { method: 'POST', body: new Uint8Array(8 * MiB + 1), headers: { ...bridge, 'x-vantorel-length': '16' } }));
          // JSON arguments and event payloads have caps of their own, applied to the parts together
          const json = '{"text":"' + 'a'.repeat(65 * MiB) + '"}';
          out.json = await window.__VANTOREL__.invoke('echo_sync', json).catch((e) => String(e));
          out.event = await window.__VANTOREL__
            .invoke('plugin:event|emit', '{"event":"probe","payload":"' + 'a'.repeat(17 * MiB) + '"}')
            .catch((e) => String(e));
          // a long body under the cap is parsed away from the UI thread and still answers
          const long = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'b'.repeat(MiB) }));
          out.long = long.text.length;
          out.after = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'still here' }));
          return out;
        });
        assert.deepEqual(r.ok, {
          huge: 'rejected The request body is larger than 8 MiB',
          hugeBuffer: 'rejected The request body is larger than 8 MiB',
          xhr: 'thrown The request body is larger than 8 MiB',
          onePart: 'rejected The request body is larger than 8 MiB',
          falseLength: 'rejected The request body is larger than 8 MiB',
          json: 'The request body is larger than 64 MiB',
          event: 'The request body is larger than 16 MiB',
          long: 1024 * 1024,
          after: { text: 'still here', window: 'main' },
        });
      },
    ],
    [
      'a small call answers promptly while another window uploads four 256 MiB bodies',
      async () => {
        const { main, other } = await byLabel();
        assert.ok(other, 'a second window');
        await app.switchTo(main);
        // Small calls one after another, timed each, until the host has all four big bodies.
        await app.run(() => {
          const invoke = window.__VANTOREL__.invoke;
          const timed = async (name, args) => {
            const t0 = performance.now();
            const v = await invoke(name, args);
            return [v, performance.now() - t0];
          };
          window.smallCalls = (async () => {
            const times = [];
            let seen = 0;
            for (const end = performance.now() + 180000; seen < 4 && performance.now() < end; ) {
              const [echo, t] = await timed('echo_sync', JSON.stringify({ text: 'small' }));
              if (echo.text !== 'small') throw new Error('wrong answer');
              const [n, u] = await timed('big_bodies_seen', '{}');
              seen = n;
              times.push(t, u);
              await new Promise((resolve) => setTimeout(resolve, 10));
            }
            return { seen, calls: times.length, slowest: Math.round(Math.max(...times)) };
          })();
          return null;
        });
        await app.switchTo(other);
        const uploads = await app.run(() => {
          // An 8192 × 8192 image's pixels, four times at once, as a page exporting in parallel sends them.
          const body = new Uint8Array(8192 * 8192 * 4);
          const octet = { 'Content-Type': 'application/octet-stream' };
          return Promise.all(
            [0, 1, 2, 3].map(() => window.__VANTOREL__.invoke('big_body', body, octet).catch((e) => String(e))),
          );
        });
        await app.switchTo(main);
        const r = await app.run(() => window.smallCalls);
        console.log(`# ${r.ok?.calls} small calls while the bodies arrived, slowest ${r.ok?.slowest} ms`);
        assert.deepEqual(uploads.ok, [268435456, 268435456, 268435456, 268435456]);
        assert.equal(r.ok.seen, 4);
        // Read on the UI thread, four such bodies held small calls for 15 s; a loaded machine with two
        // processors still answers within a few seconds.
        assert.ok(r.ok.slowest < 5000, `a small call waited ${r.ok.slowest} ms`);
      },
    ],
    [
      'a worker cannot reach commands, so its Blob and FormData bodies never reach the host',
      async () => {
        const { main } = await byLabel();
        await app.switchTo(main);
        const r = await app.run(async () => {
          // What the worker does if it is ever allowed to run: post both kinds of body to a command.
          const source = `
            const bridge = { 'x-vantorel-invoke': '1' };
            const url = location.origin + '/__vantorel/invoke/echo_sync';
            const form = new FormData();
            form.append('f', new Blob(['x']));
            Promise.allSettled([
              fetch(url, { method: 'POST', body: new Blob(['{"text":"x"}']), headers: bridge }),
              fetch(url, { method: 'POST', body: form, headers: bridge }),
            ]).then(() => postMessage('posted'));`;
          const started = (make) =>
            new Promise((resolve) => {
              try {
                const w = make();
                w.onmessage = (e) => resolve('ran: ' + e.data);
                w.onerror = () => resolve('refused');
              } catch (e) {
                resolve('refused');
              }
            });
          const out = {};
          const blobUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
          out.classic = await started(() => new Worker(blobUrl));
          out.module = await started(() => new Worker(blobUrl, { type: 'module' }));
          out.dataUrl = await started(() => new Worker('data:text/javascript,' + encodeURIComponent(source)));
          const frame = document.createElement('iframe');
          document.body.appendChild(frame);
          out.fromFrame = await started(() => new frame.contentWindow.Worker(blobUrl));
          frame.remove();
          out.after = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'still here' }));
          return out;
        });
        assert.deepEqual(r.ok, {
          classic: 'refused',
          module: 'refused',
          dataUrl: 'refused',
          fromFrame: 'refused',
          after: { text: 'still here', window: 'main' },
        });
      },
    ],
    [
      "a frame's own fetch, on main and on another window, never carries a Blob, FormData or 1 GiB body to the host, which lives on near its idle size",
      async () => {
        const pid = hostPid(app.driver.pid, binary);
        assert.ok(pid, 'the host process');
        const { main, other } = await byLabel();
        assert.ok(other, 'a second window');
        const probe = async () => {
          const url = location.origin + '/__vantorel/invoke/echo_sync';
          const bridge = { 'x-vantorel-invoke': '1' };
          const outcome = async (p) => {
            try {
              const res = await p;
              return res.status + ' ' + (await res.text());
            } catch (e) {
              return 'rejected ' + e.message;
            }
          };
          const tries = async (w) => {
            const form = new w.FormData();
            form.append('f', new w.Blob(['x']));
            return {
              blob: await outcome(w.fetch(url, { method: 'POST', body: new w.Blob(['{"text":"x"}']), headers: bridge })),
              form: await outcome(w.fetch(url, { method: 'POST', body: form, headers: bridge })),
              huge: await outcome(w.fetch(url, { method: 'POST', body: new w.ArrayBuffer(1024 * 1024 * 1024), headers: bridge })),
            };
          };
          const out = {};
          // A frame with no address and one whose source document is refused: both keep the
          // first, empty document of the page's own origin.
          const blank = document.createElement('iframe');
          document.body.appendChild(blank);
          out.blank = await tries(blank.contentWindow);
          const srcdoc = document.createElement('iframe');
          srcdoc.srcdoc = '<p>frame</p>';
          document.body.appendChild(srcdoc);
          out.srcdocAtOnce = await tries(window[window.length - 1]);
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          out.srcdocLater = await tries(srcdoc.contentWindow);
          out.srcdocShown = srcdoc.contentDocument ? srcdoc.contentDocument.body?.textContent ?? '' : 'no document';
          blank.remove();
          srcdoc.remove();
          out.after = await window.__VANTOREL__.invoke('echo_sync', JSON.stringify({ text: 'still here' }));
          return out;
        };
        const refused = 'rejected Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string';
        const each = { blob: refused, form: refused, huge: 'rejected The request body is larger than 8 MiB' };
        for (const handle of [main, other]) {
          await app.switchTo(handle);
          const idle = rssBytes(pid);
          let peak = idle;
          const sampler = setInterval(() => {
            try {
              peak = Math.max(peak, rssBytes(pid));
            } catch {
              /* the host is gone: the page's answer tells */
            }
          }, 10);
          let r;
          try {
            r = await app.run(probe);
          } finally {
            clearInterval(sampler);
          }
          assert.deepEqual(r.ok, {
            blank: each,
            srcdocAtOnce: each,
            srcdocLater: each,
            srcdocShown: '',
            after: { text: 'still here', window: r.ok?.after?.window },
          });
          console.log(`# host RSS idle ${(idle / 2 ** 20).toFixed(0)} MiB, peak ${(peak / 2 ** 20).toFixed(0)} MiB`);
          assert.ok(peak - idle < 64 * 1024 * 1024, `host grew from ${idle} to ${peak} bytes`);
        }
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
