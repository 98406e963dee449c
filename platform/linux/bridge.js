// Injected at document start into every page of the app: the only way a page reaches the back end.
// The host sets window.__VANTOREL_LABEL__ just before this script runs.
(function () {
  'use strict';
  if (window.__VANTOREL__) return;
  var label = String(window.__VANTOREL_LABEL__ || '');
  var listeners = new Map();
  var nextId = 1;
  var post = function (level, args) {
    try {
      var text = Array.prototype.map
        .call(args, function (a) {
          if (a instanceof Error) return a.name + ': ' + a.message + (a.stack ? '\n' + a.stack : '');
          if (typeof a === 'string') return a;
          try { return JSON.stringify(a); } catch (e) { return String(a); }
        })
        .join(' ');
      window.webkit.messageHandlers.vantorelConsole.postMessage({ level: level, text: text });
    } catch (e) { /* the console must never throw into page code */ }
  };
  ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      post(level, arguments);
      if (original) original.apply(console, arguments);
    };
  });
  window.addEventListener('error', function (e) {
    post('error', ['Uncaught ' + (e.error instanceof Error ? e.error.name + ': ' + e.error.message : e.message) +
      ' at ' + e.filename + ':' + e.lineno]);
  });
  window.addEventListener('unhandledrejection', function (e) {
    var r = e.reason;
    post('error', ['Unhandled rejection: ' + (r instanceof Error ? r.name + ': ' + r.message : String(r))]);
  });

  // Pages of the app live on its own origin; a page from the development server reaches it across origins.
  var base = location.protocol === 'app:' ? '' : 'app://localhost';

  var blobRefusal = new TypeError(String(window.__VANTOREL_BLOB_REFUSAL__ || 'Blob bodies cannot be sent to commands'));
  function isBlobBody(body) {
    return (typeof Blob !== 'undefined' && body instanceof Blob) || (typeof FormData !== 'undefined' && body instanceof FormData);
  }

  // A body longer than one part goes in parts, one request each, one after another: the engine
  // copies a request's body on the host's UI thread, and one long copy would hold every window.
  var partBytes = 8 * 1024 * 1024;
  var maxBodyBytes = 256 * 1024 * 1024;
  var tooLarge = 'The request body is larger than 256 MiB';
  var uploadPrefix = label + '-' + Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  var nextUpload = 1;

  function sendRequest(command, body, headers) {
    return fetch(base + '/__vantorel/invoke/' + encodeURIComponent(command), {
      method: 'POST',
      body: body,
      headers: headers,
    });
  }

  function answer(res) {
    return res.text().then(function (text) {
      if (res.ok) return text.length ? JSON.parse(text) : null;
      // Failures come back as the command's plain error text.
      throw text;
    });
  }

  // The body's bytes when it may need parts, else null (it goes as it is).
  function bytesOf(body) {
    if (body instanceof ArrayBuffer) return new Uint8Array(body);
    if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
    // A string's UTF-8 is at most three bytes a character: shorter ones fit one part.
    if (typeof body === 'string' && body.length * 3 > partBytes) {
      if (body.length > maxBodyBytes) return { byteLength: body.length };
      return new TextEncoder().encode(body);
    }
    return null;
  }

  function invoke(command, body, headers) {
    if (isBlobBody(body)) return Promise.reject(blobRefusal);
    var sent = {};
    var given = headers || { 'Content-Type': 'application/json' };
    Object.keys(given).forEach(function (k) { sent[k] = given[k]; });
    // The host runs commands only for requests that carry this header, which a form cannot set.
    sent['x-vantorel-invoke'] = '1';
    if (body === null || body === undefined) body = '{}';
    var bytes = bytesOf(body);
    if (bytes && bytes.byteLength > maxBodyBytes) return Promise.reject(new TypeError(tooLarge));
    if (!bytes || bytes.byteLength <= partBytes) {
      // Binary bodies announce their length, so the host can read them into one buffer of that size.
      if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) sent['x-vantorel-length'] = String(body.byteLength);
      return sendRequest(command, body, sent).then(answer);
    }
    var upload = uploadPrefix + '-' + nextUpload++;
    var count = Math.ceil(bytes.byteLength / partBytes);
    var sendPart = function (index) {
      var partHeaders = {};
      Object.keys(sent).forEach(function (k) { partHeaders[k] = sent[k]; });
      var piece = bytes.subarray(index * partBytes, Math.min(bytes.byteLength, (index + 1) * partBytes));
      partHeaders['x-vantorel-upload'] = upload;
      partHeaders['x-vantorel-part'] = String(index);
      partHeaders['x-vantorel-length'] = String(piece.byteLength);
      if (index < count - 1) partHeaders['x-vantorel-more'] = '1';
      return sendRequest(command, piece, partHeaders).then(function (res) {
        if (index === count - 1 || !res.ok) return answer(res);
        return sendPart(index + 1);
      });
    };
    return sendPart(0);
  }

  var jsonHeaders = { 'Content-Type': 'application/json' };

  // Links to the web, mail and phone open in the desktop's own handler when they ask for a new
  // window (target _blank, or Ctrl/Shift held), unless the page handled the click itself.
  document.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    var link = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!link) return;
    var url;
    try { url = new URL(link.href, location.href); } catch (x) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    if (link.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    e.preventDefault();
    invoke('plugin:opener|open_url', JSON.stringify({ url: url.href }), jsonHeaders).catch(function (err) {
      post('error', ['Opening the link failed:', err]);
    });
  });

  // alert() shows a native message box; confirm() asks natively and answers with a promise.
  window.alert = function (message) {
    invoke('plugin:dialog|message', JSON.stringify({ message: String(message === undefined ? '' : message) }),
      jsonHeaders).catch(function (err) { post('error', ['alert failed:', err]); });
  };
  window.confirm = function (message) {
    return invoke('plugin:dialog|confirm', JSON.stringify({ message: String(message === undefined ? '' : message) }),
      jsonHeaders);
  };

  Object.defineProperty(window, '__VANTOREL__', {
    value: Object.freeze({
      label: label,
      invoke: invoke,
      listen: function (event, handler) {
        var id = nextId++;
        listeners.set(id, { event: event, handler: handler });
        return id;
      },
      unlisten: function (id) { listeners.delete(id); },
      __deliver: function (event, payload, target) {
        listeners.forEach(function (l, id) {
          if (l.event !== event) return;
          try { l.handler(event, id, payload, target === undefined ? null : target); }
          catch (e) { post('error', ['Event handler for ' + event + ' failed:', e]); }
        });
        return true;
      },
    }),
    configurable: false,
    enumerable: false,
    writable: false,
  });
})();
