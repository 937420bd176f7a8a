#pragma once
// One call from a web view: a command or shell-service name, its arguments,
// the label of the calling window and the way back to the caller.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velatrix::shell {

// How deep a message's JSON may nest, for calls the bridge takes from pages
// and for what the shell answers them: far deeper than any the interface
// makes, and shallow enough that building, copying, writing and freeing one
// (each recurses once per level) stays far inside a thread's stack.
inline constexpr int kMaxMessageDepth = 256;

// A call whose arguments came as raw bytes rather than a JSON object.
struct RawBytes {
  std::vector<std::uint8_t> data;
};

using Payload = std::variant<nlohmann::json, RawBytes>;

// What goes back to the caller: a reply (any JSON value) or a refusal
// (one text; the page's promise rejects with that plain text).
struct Answer {
  bool refused = false;
  nlohmann::json value;  // the reply, or the refusal's text as a JSON string

  static Answer reply(nlohmann::json v) { return {false, std::move(v)}; }
  static Answer refuse(std::string text) { return {true, nlohmann::json(std::move(text))}; }
};

// The way back to one call. Copies share one slot: the first reply() or
// refuse() wins, later ones are dropped. Callable from any thread; the shell's
// delivery function hands the answer to the event loop, never blocks.
class Responder {
 public:
  using Deliver = std::function<void(Answer)>;

  Responder() = default;
  explicit Responder(Deliver deliver) : slot_(std::make_shared<Slot>(std::move(deliver))) {}

  // Returns false when this call was already answered (or has no way back).
  bool answer(Answer a) const {
    if (!slot_ || slot_->answered.exchange(true)) return false;
    auto deliver = std::move(slot_->deliver);
    if (deliver) deliver(std::move(a));
    return true;
  }
  bool reply(nlohmann::json value) const { return answer(Answer::reply(std::move(value))); }
  bool refuse(std::string text) const { return answer(Answer::refuse(std::move(text))); }

  bool answered() const { return !slot_ || slot_->answered.load(); }

 private:
  struct Slot {
    explicit Slot(Deliver d) : deliver(std::move(d)) {}
    std::atomic<bool> answered{false};
    Deliver deliver;
  };
  std::shared_ptr<Slot> slot_;
};

struct Call {
  std::string name;
  Payload payload = nlohmann::json::object();
  std::string window;  // label of the calling window
  Responder responder;
};

}  // namespace velatrix::shell
