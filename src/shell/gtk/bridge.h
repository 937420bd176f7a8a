#pragma once
// The command bridge of one web view: the page script that sends calls, and
// the reading of each call the page sends.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/call.h"

namespace velatrix::shell::gtk {

// The script-message handler the bridge posts to.
inline constexpr const char* kBridgeHandler = "velatrix";

// Adds a page script at document start of the top frame.
void add_page_script(WebKitUserContentManager* ucm, const char* source);

// Registers the handler and injects the bridge for the window `label`
// (and the external-link script when the opener is part of the shell).
void install_bridge(WebKitUserContentManager* ucm, const std::string& label, bool with_opener);

// The call in one message of `view`'s page, with its way back. A message
// that is not a call from the application's own page is refused through
// `reply` and gives nothing.
std::optional<Call> read_call(WebKitWebView* view, const std::string& label, JSCValue* value,
                              WebKitScriptMessageReply* reply);

}  // namespace velatrix::shell::gtk
