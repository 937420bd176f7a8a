#include "shell/gtk/bridge.h"

#include <string.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "shell/gtk/main_loop.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/page_scripts.h"

namespace velatrix::shell::gtk {

namespace {

using nlohmann::json;

// A deeper call is refused while it is read, before a value that deep exists.
constexpr int kMaxCallDepth = kMaxMessageDepth;

struct TooDeep {};

// The message's JSON, or a discarded value when it is not JSON or nests
// deeper than kMaxCallDepth.
json parse_call(const char* text) {
  try {
    return json::parse(
        text,
        [](int depth, json::parse_event_t, json&) {
          if (depth > kMaxCallDepth) throw TooDeep{};
          return true;
        },
        false);
  } catch (const TooDeep&) {
    return json(json::value_t::discarded);
  }
}

// Holds the page's pending reply; released on the main loop whatever thread
// drops it.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {
    g_object_ref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    auto* r = reply;
    auto* c = context;
    post_to_main([r, c] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }
  void send(const Answer& a) {
    json wire = a.refused ? json{{"err", a.value}} : json{{"ok", a.value}};
    std::string text = wire.dump(-1, ' ', false, json::error_handler_t::replace);
    JSCValue* v = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  }
};

}  // namespace

void add_page_script(WebKitUserContentManager* ucm, const char* source) {
  WebKitUserScript* s = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, s);
  webkit_user_script_unref(s);
}

void install_bridge(WebKitUserContentManager* ucm, const std::string& label, bool with_opener) {
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeHandler, nullptr);
  std::string bridge = "{const __velatrixLabel = " + json(label).dump() + ";\n" + kBridgeScript + "}";
  add_page_script(ucm, bridge.c_str());
  if (with_opener) add_page_script(ucm, kOpenerScript);
}

std::optional<Call> read_call(WebKitWebView* view, const std::string& label, JSCValue* value,
                              WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  // An answer given on the main loop (every synchronous command) goes back at
  // once; one from another thread is handed to the main loop first.
  Responder responder([pending](Answer a) {
    if (g_main_context_is_owner(g_main_context_default())) {
      pending->send(a);
      return;
    }
    post_to_main([pending, a = std::move(a)] { pending->send(a); });
  });
  // Only the application's own page may use the bridge.
  if (!is_own_address(webkit_web_view_get_uri(view)) || !jsc_value_is_string(value)) {
    responder.refuse("calls are accepted only from the application's own pages");
    return std::nullopt;
  }
  // The received text may carry a secret (the vault's arm commands): it is
  // wiped as soon as it is parsed, and the arguments move on from the parsed
  // message without a copy. The page's own strings and the JSC value live in
  // garbage-collected heaps this process cannot wipe.
  g_autofree char* text = jsc_value_to_string(value);
  json message = parse_call(text);
  explicit_bzero(text, std::strlen(text));
  if (!message.is_object() || !message.contains("name") || !message["name"].is_string()) {
    responder.refuse("malformed call");
    return std::nullopt;
  }
  Call call;
  call.name = message["name"].get<std::string>();
  call.window = label;
  call.responder = responder;
  if (auto b = message.find("bytes"); b != message.end() && b->is_string()) {
    gsize len = 0;
    std::string b64 = b->get<std::string>();
    guchar* raw = g_base64_decode(b64.c_str(), &len);
    call.payload = RawBytes{std::vector<std::uint8_t>(raw, raw + len)};
    g_free(raw);
  } else if (auto a = message.find("args"); a != message.end()) {
    call.payload = std::move(*a);
  }
  return call;
}

}  // namespace velatrix::shell::gtk
