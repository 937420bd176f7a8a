#pragma once
// Scripts the shell injects at document start into the top frame of every
// web view of the application's origin.

namespace velatrix::shell::gtk {

// The bridge: `window.__velatrixShell` with invoke(name, args) and
// listen(event, handler). A call goes out as one JSON text; the answer comes
// back as {"ok": value} or {"err": text}, and a refusal rejects with the
// plain text. Events arrive through `__velatrixShellDeliver`.
// Preceded by `const __velatrixLabel = "<the window's label>";`.
inline constexpr const char* kBridgeScript = R"JS((() => {
  const label = __velatrixLabel;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velatrix;
  if (!channel || window.__velatrixShell) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  const toBase64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const encode = (name, args) => {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args) : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return JSON.stringify({ name: String(name), bytes: toBase64(view) });
    }
    return JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
  };
  const invoke = (name, args) => {
    let text;
    // Arguments JSON cannot carry (a BigInt, a cycle) reject the call's
    // promise like any other failure instead of throwing at the caller.
    try { text = encode(name, args); } catch (e) { return Promise.reject(e); }
    return post(text).then((text) => {
      const answer = JSON.parse(text);
      if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
      return answer.ok;
    });
  };
  const listen = (event, handler) => {
    const key = String(event);
    let set = listeners.get(key);
    if (!set) listeners.set(key, (set = new Set()));
    const entry = (payload) => handler(payload);
    set.add(entry);
    return () => { set.delete(entry); };
  };
  Object.defineProperty(window, '__velatrixShell', { value: Object.freeze({ label, invoke, listen }), enumerable: false });
  Object.defineProperty(window, '__velatrixShellDeliver', {
    enumerable: false,
    value: (event, payload) => {
      const set = listeners.get(event);
      if (!set) return;
      for (const entry of Array.from(set)) {
        try { entry(payload); } catch (e) { setTimeout(() => { throw e; }); }
      }
    },
  });
})();)JS";

// External links: a plain main-button click on a link that opens a new
// window (target _blank, or Ctrl/Shift held), not handled by the page, goes
// to the system browser through the open-address service.
inline constexpr const char* kOpenerScript = R"JS((() => {
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!link) return;
    if (link.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(link.href, location.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    const shell = window.__velatrixShell;
    if (shell) shell.invoke('shell:opener.open_url', { url: url.href }).catch(() => {});
  });
})();)JS";

// Test builds only: reports the first animation frame after the document's
// scripts have run (start-up measurement).
inline constexpr const char* kFirstFrameScript = R"JS((() => {
  const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velatrixTest;
  if (!h) return;
  document.addEventListener('DOMContentLoaded', () => {
    requestAnimationFrame(() => h.postMessage(String(performance.timeOrigin + performance.now())));
  });
})();)JS";

}  // namespace velatrix::shell::gtk
