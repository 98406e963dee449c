// Injected at document start into every frame, before any page code. The web engine's UI
// process crashes when it reads a request body that holds a Blob, and the host cannot tell such a
// body from its headers; so requests to the invoke paths with a Blob or FormData body are refused
// here, in the page, with an error the caller can read. Send ArrayBuffers or strings instead.
(function () {
  'use strict';
  // Run twice in one window (from the web process when the window object is made, then as the
  // document's user script): the second run finds its mark, which no page code can set first.
  var mark = Object.getOwnPropertyDescriptor(window, '__VANTOREL_BLOB_REFUSAL__');
  if (mark && mark.configurable === false) return;
  var invokePath = '/__vantorel/invoke/';
  var refusal = 'Blob and FormData bodies cannot be sent to commands: send an ArrayBuffer or a string';
  // The longest body one request may carry: the web engine copies it on the host's UI thread
  // before the host can refuse it, and every window waits meanwhile. The bridge sends longer
  // bodies in parts of this size; the host applies the caps of each kind to the whole.
  var maxBodyBytes = 8 * 1024 * 1024;
  var tooLarge = 'The request body is larger than 8 MiB';
  var streamRefusal = 'Stream bodies cannot be sent to commands: send an ArrayBuffer or a string';
  // Taken now, before page code can replace them: a page must not be able to disguise a target
  // or a body by patching a prototype.
  var toTag = Function.prototype.call.bind(Object.prototype.toString);
  var NativeRequest = typeof Request !== 'undefined' ? Request : null;
  var urlGetter = NativeRequest ? Object.getOwnPropertyDescriptor(NativeRequest.prototype, 'url').get : null;
  var NativeURL = URL;
  var blobTags = { '[object Blob]': 1, '[object File]': 1, '[object FormData]': 1 };
  // The tag also catches Blobs made in another frame, which instanceof misses.
  var isBlobBody = function (body) {
    return (
      (typeof Blob !== 'undefined' && body instanceof Blob) ||
      (typeof FormData !== 'undefined' && body instanceof FormData) ||
      (body !== null && typeof body === 'object' && blobTags[toTag(body)] === 1)
    );
  };
  var NativeReadableStream = typeof ReadableStream !== 'undefined' ? ReadableStream : null;
  var isStreamBody = function (body) {
    return (NativeReadableStream && body instanceof NativeReadableStream) || (body !== null && typeof body === 'object' && toTag(body) === '[object ReadableStream]');
  };
  // The engine's own length getters, taken now: a page cannot make a buffer or a view look short.
  var lengthGetters = [
    Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get,
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength').get,
    Object.getOwnPropertyDescriptor(DataView.prototype, 'byteLength').get,
  ];
  var viewLength = function (body) {
    for (var i = 0; i < lengthGetters.length; i++) {
      try {
        return lengthGetters[i].call(body);
      } catch (e) {
        // not this kind of buffer
      }
    }
    return 0;
  };
  // At least as many bytes as the body will take on the wire (a string's UTF-8 is never shorter
  // than its UTF-16 length), or -1 when it cannot be told.
  var lowerBound = function (body) {
    if (typeof body === 'string') return body.length;
    if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return viewLength(body);
    return 0;
  };
  // Any other object becomes text when sent; it is made text here, once, so its length is known
  // and a toString that answers differently later cannot slip a longer body past.
  var asSent = function (body) {
    if (body === null || body === undefined || typeof body === 'string') return body;
    if (isBlobBody(body) || isStreamBody(body) || body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body;
    return String(body);
  };
  // The refusal for a body that must not be sent to a command, or null.
  var bodyRefusal = function (body) {
    if (isBlobBody(body)) return refusal;
    if (isStreamBody(body)) return streamRefusal;
    if (lowerBound(body) > maxBodyBytes) return tooLarge;
    return null;
  };
  var isRequest = function (input) {
    return (NativeRequest && input instanceof NativeRequest) || (input !== null && typeof input === 'object' && toTag(input) === '[object Request]');
  };
  var aimsAtInvoke = function (url) {
    try {
      return new NativeURL(String(url), location.href).pathname.indexOf(invokePath) === 0;
    } catch (e) {
      return false;
    }
  };
  // The members fetch reads from its options, each read once here, so a getter cannot answer the
  // check with one body and the request with another.
  var initKeys = ['method', 'headers', 'body', 'referrer', 'referrerPolicy', 'mode', 'credentials', 'cache', 'redirect', 'integrity', 'keepalive', 'signal', 'priority', 'duplex'];
  var snapshot = function (init) {
    var copy = {};
    for (var i = 0; i < initKeys.length; i++) {
      var value = init[initKeys[i]];
      if (value !== undefined) copy[initKeys[i]] = value;
    }
    return copy;
  };
  var originalFetch = window.fetch;
  if (originalFetch) {
    var guardedFetch = function (input, init) {
      var request = isRequest(input);
      var url;
      try {
        url = request ? urlGetter.call(input) : String(input);
      } catch (e) {
        url = '';
      }
      // The address is turned into text once: an object whose text changes between the check and
      // the request must not slip past.
      var target = request ? input : url;
      if (!aimsAtInvoke(url)) return init === undefined ? originalFetch.call(this, target) : originalFetch.call(this, target, init);
      var options = init === undefined || init === null ? undefined : snapshot(init);
      try {
        if (options && options.body !== undefined) options.body = asSent(options.body);
      } catch (e) {
        return Promise.reject(e);
      }
      var body = options ? options.body : undefined;
      // A Request object's own body cannot be inspected without reading it: it reaches a command
      // only when the options replace it.
      if (request && (body === undefined || body === null)) return Promise.reject(new TypeError(refusal));
      var refused = bodyRefusal(body);
      if (refused !== null) return Promise.reject(new TypeError(refused));
      return options ? originalFetch.call(this, target, options) : originalFetch.call(this, target);
    };
    Object.defineProperty(window, 'fetch', { value: guardedFetch, writable: false, configurable: false });
  }
  if (typeof XMLHttpRequest !== 'undefined') {
    var open = XMLHttpRequest.prototype.open;
    var send = XMLHttpRequest.prototype.send;
    var targets = new WeakMap();
    Object.defineProperty(XMLHttpRequest.prototype, 'open', {
      value: function (method, url) {
        var args = Array.prototype.slice.call(arguments);
        if (args.length > 1) args[1] = String(url);
        targets.set(this, aimsAtInvoke(args[1]));
        return open.apply(this, args);
      },
      writable: false,
      configurable: false,
    });
    Object.defineProperty(XMLHttpRequest.prototype, 'send', {
      value: function (body) {
        if (!targets.get(this)) return send.apply(this, arguments);
        var sent = asSent(body);
        var refused = bodyRefusal(sent);
        if (refused !== null) throw new TypeError(refused);
        return sent === undefined ? send.call(this) : send.call(this, sent);
      },
      writable: false,
      configurable: false,
    });
  }
  Object.defineProperty(window, '__VANTOREL_BLOB_REFUSAL__', { value: refusal, writable: false, configurable: false });
})();
