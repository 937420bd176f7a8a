#pragma once
// The program's own commands: name matching, argument extraction and the
// answer conventions. Command bodies are in commands.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/call.h"
#include "shell/shell.h"

namespace velatrix {

class Vault;  // src/lib/vault.h
namespace book {
class CentralDoBook;  // src/book/
}
using book::CentralDoBook;

// The process-wide state that commands receive by key: `state`, `central`,
// and the application handle `app` (events to windows).
struct ManagedState {
  Vault* state = nullptr;
  CentralDoBook* central = nullptr;
  shell::App* app = nullptr;
};

// Handles `call` when its name is one of the thirteen commands (the answer
// is sent, or for `book_foto` will be sent by its task) and returns true;
// otherwise leaves the call unanswered and returns false.
bool invoke_router(shell::Call call, const ManagedState& managed);

// The thirteen command names, as the router matches them.
std::span<const std::string_view> command_names();

namespace args {

// One argument taken out of a call, or the reason it could not be.
template <class T>
struct Taken {
  std::optional<T> value;
  std::string reason;  // set when `value` is empty

  static Taken ok(T v) { return {std::move(v), {}}; }
  static Taken fail(std::string r) { return {std::nullopt, std::move(r)}; }
};

// Keyed arguments by kind. A missing key is a failure except for `codigo`,
// whose absence (or null) means no code. The reason is the one that goes
// into "invalid args `{key}` for command `{command}`: {reason}".
Taken<std::string> text(const shell::Payload& p, std::string_view command, std::string_view key);
Taken<bool> boolean(const shell::Payload& p, std::string_view command, std::string_view key);
Taken<std::optional<std::uint16_t>> optional_u16(const shell::Payload& p, std::string_view command,
                                                 std::string_view key);
Taken<std::vector<std::string>> texts(const shell::Payload& p, std::string_view command, std::string_view key);

std::string failure(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace args

}  // namespace velatrix
