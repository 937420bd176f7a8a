#pragma once
// Events from the native side to the interface, addressed by window label.

#include <string_view>

#include <nlohmann/json.hpp>

namespace velatrix::shell {

// Delivers `event` with `payload` to every web view of the windows labelled
// `label`. Safe from any thread and never blocks or waits: the delivery is
// posted to the event loop (callers may hold their own locks meanwhile).
// Events for a label with no window are dropped.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view label, std::string_view event, nlohmann::json payload) = 0;
  // The same with a payload that is already JSON text: it goes out as it
  // stands, keeping its key order, with no second parse on the way.
  virtual void emit_text(std::string_view label, std::string_view event, std::string json_text) = 0;
};

// The shell's own events, sent to the window they concern.
namespace event {
// {width, height}: the window's new inner size in physical pixels.
inline constexpr std::string_view window_resized = "shell:window.resized";
// {label, error}: creating the window `label` failed; sent to the window
// that asked for it.
inline constexpr std::string_view window_create_failed = "shell:window.create_failed";
// {rid, event: "started", contentLength} (0 when unknown), then
// {rid, event: "progress", chunkLength} per chunk, then {rid, event:
// "finished"}: a download of the updater, sent to the window that asked
// before its reply.
inline constexpr std::string_view updater_download = "shell:updater.download";
}  // namespace event

}  // namespace velatrix::shell
