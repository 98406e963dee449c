// Injected at document start into every frame, before any page code. The web engine's UI
// process crashes when it reads a request body that holds a Blob, and the host cannot tell such a
// body from its headers; so requests to the invoke paths with a Blob or FormData body are refused
// here, in the page, with an error the caller can read. Send ArrayBuffers or strings instead.
(function () {
  'use strict';
  var invokePath = '/__vantorel/invoke/';
  var refusal = 'Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string';
  var isBlobBody = function (body) {
    return (typeof Blob !== 'undefined' && body instanceof Blob) || (typeof FormData !== 'undefined' && body instanceof FormData);
  };
  var aimsAtInvoke = function (url) {
    try {
      return new URL(String(url), location.href).pathname.indexOf(invokePath) === 0;
    } catch (e) {
      return false;
    }
  };
  var originalFetch = window.fetch;
  if (originalFetch) {
    var guardedFetch = function (input, init) {
      var url = typeof input === 'string' || input instanceof URL ? input : input && input.url;
      if (aimsAtInvoke(url) && ((init && isBlobBody(init.body)) || (typeof Request !== 'undefined' && input instanceof Request && !init))) {
        // A Request object's body cannot be inspected without reading it; only plain calls invoke.
        return Promise.reject(new TypeError(refusal));
      }
      return originalFetch.apply(this, arguments);
    };
    Object.defineProperty(window, 'fetch', { value: guardedFetch, writable: false, configurable: false });
  }
  if (typeof XMLHttpRequest !== 'undefined') {
    var open = XMLHttpRequest.prototype.open;
    var send = XMLHttpRequest.prototype.send;
    var targets = new WeakMap();
    Object.defineProperty(XMLHttpRequest.prototype, 'open', {
      value: function (method, url) {
        targets.set(this, aimsAtInvoke(url));
        return open.apply(this, arguments);
      },
      writable: false,
      configurable: false,
    });
    Object.defineProperty(XMLHttpRequest.prototype, 'send', {
      value: function (body) {
        if (targets.get(this) && isBlobBody(body)) throw new TypeError(refusal);
        return send.apply(this, arguments);
      },
      writable: false,
      configurable: false,
    });
  }
  window.__VANTOREL_BLOB_REFUSAL__ = refusal;
})();
