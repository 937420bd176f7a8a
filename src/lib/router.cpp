/*
 * Routes a call from a page to the command of that name. `invoke_router` finds the handler in
 * `kCommands`; the handler takes its arguments out of the payload through `args`, stops at the
 * first one that fails, and passes the rest to the command body. Most handlers answer before
 * returning, while `book_foto` takes the whole call away and answers later. The managed pointers
 * are passed on unchecked, so what they point to must be alive during the call.
 */
#include "lib/router.h"

#include <sodium.h>

#include <array>
#include <utility>

#include "lib/commands.h"

namespace velatrix {

using nlohmann::json;
using shell::Answer;
using shell::Call;
using shell::Payload;

namespace {

// Joins texts (std::format is not in this compiler's library).
template <class... T>
std::string cat(const T&... parts) {
  // Each part must convert to `std::string_view`; numbers have to be turned into text first.
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

}  // namespace

namespace args {

// A missing `canal` reads: invalid args `canal` for command `book_fechar`: command book_fechar
// missing required key canal.
std::string failure(std::string_view key, std::string_view command, std::string_view reason) {
  return cat("invalid args `", key, "` for command `", command, "`: ", reason);
}

namespace {

// The member `key` of the payload, or the reason it is not there.
std::variant<const json*, std::string> member(const Payload& p, std::string_view command, std::string_view key,
                                              bool absent_ok = false) {
  // A bytes payload is an error even for an optional key, because `absent_ok` is only looked at
  // further down.
  if (std::holds_alternative<shell::RawBytes>(p)) {
    return cat("command ", command, " expected a value for key ", key, " but the IPC call used a bytes payload");
  }
  const json& obj = std::get<json>(p);
  if (obj.is_object()) {
    auto it = obj.find(key);
    if (it != obj.end()) return &*it;
  }
  // Only callers that pass `absent_ok` can get a null pointer, which is why `convert` dereferences
  // without a check. A payload that is JSON but not an object counts as lacking the key.
  if (absent_ok) return static_cast<const json*>(nullptr);
  return cat("command ", command, " missing required key ", key);
}

// The library throws when the member has another type, such as a string where a bool is wanted;
// its message becomes the reason, so the exception does not reach the router.
template <class T>
Taken<T> convert(const Payload& p, std::string_view command, std::string_view key) {
  auto m = member(p, command, key);
  if (auto* reason = std::get_if<std::string>(&m)) return Taken<T>::fail(std::move(*reason));
  try {
    return Taken<T>::ok(std::get<const json*>(m)->get<T>());
  } catch (const json::exception& e) {
    return Taken<T>::fail(e.what());
  }
}

}  // namespace

Taken<std::string> text(const Payload& p, std::string_view command, std::string_view key) {
  return convert<std::string>(p, command, key);
}

Taken<bool> boolean(const Payload& p, std::string_view command, std::string_view key) {
  return convert<bool>(p, command, key);
}

Taken<std::vector<std::string>> texts(const Payload& p, std::string_view command, std::string_view key) {
  return convert<std::vector<std::string>>(p, command, key);
}

// The JSON library converts numbers to narrower types without a range check
// (70000 would become 4464), so the range is checked here and worded like the
// library's own type errors.
Taken<std::optional<std::uint16_t>> optional_u16(const Payload& p, std::string_view command, std::string_view key) {
  using T = Taken<std::optional<std::uint16_t>>;
  auto m = member(p, command, key, /*absent_ok=*/true);
  if (auto* reason = std::get_if<std::string>(&m)) return T::fail(std::move(*reason));
  const json* v = std::get<const json*>(m);
  // An absent key and an explicit null both mean that no code was given.
  if (v == nullptr || v->is_null()) return T::ok(std::nullopt);
  if (!v->is_number()) {
    return T::fail(cat("[json.exception.type_error.302] type must be number, but is ", v->type_name()));
  }
  // 1000 passes here. 70000 fails this range check and, being unsigned, skips the next branch too,
  // so it ends in the refusal below.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= 65535) {
    return T::ok(static_cast<std::uint16_t>(v->get<std::uint64_t>()));
  }
  // `is_number_integer` is also true for unsigned values, hence the exclusion. -1 is refused by
  // its sign, and 1000.0 is refused because it is stored as a float.
  if (v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() >= 0 &&
      v->get<std::int64_t>() <= 65535) {
    return T::ok(static_cast<std::uint16_t>(v->get<std::int64_t>()));
  }
  return T::fail(
      cat("[json.exception.type_error.302] type must be unsigned 16-bit integer (0 to 65535), but is ", v->dump()));
}

}  // namespace args

namespace {

// Sends a synchronous command's answer, or the first argument failure.
template <class T>
bool take(const Call& call, std::string_view key, args::Taken<T>&& taken, T& out) {
  // On failure the refusal has already been sent, so a handler must return without answering
  // again.
  if (!taken.value) {
    call.responder.refuse(args::failure(key, call.name, taken.reason));
    return false;
  }
  // Moved on, not copied again: with the payload's own copy wiped
  // (wipe_text_arg), a secret argument has one copy, the one the vault
  // command wipes.
  out = std::move(*taken.value);
  return true;
}

// Wipes the payload's copy of a secret text argument once it was taken.
void wipe_text_arg(Call& c, const char* key) {
  // Works only after the argument was taken, since the text is read from this same payload.
  auto* object = std::get_if<json>(&c.payload);
  if (!object || !object->is_object()) return;
  auto it = object->find(key);
  if (it == object->end() || !it->is_string()) return;
  auto& text = it->get_ref<std::string&>();
  // The bytes are zeroed before `clear`, which resets the length and would leave them in the
  // buffer.
  sodium_memzero(text.data(), text.size());
  text.clear();
}

using Handler = void (*)(Call&, const ManagedState&);

void answer(const Call& call, Answer a) { call.responder.answer(std::move(a)); }

void arm_signing_key(Call& c, const ManagedState& m) {
  std::string key;
  bool remember = false;
  if (!take(c, "key", args::text(c.payload, c.name, "key"), key)) return;
  // Wiped before `remember` is read, so a failure there does not leave the key in the payload.
  wipe_text_arg(c, "key");
  if (!take(c, "remember", args::boolean(c.payload, c.name, "remember"), remember)) {
    // The vault command that would wipe the key is not reached on this path, so it is done here.
    sodium_memzero(key.data(), key.size());
    return;
  }
  answer(c, commands::arm_signing_key(m.state, std::move(key), remember));
}

void arm_l2_creds(Call& c, const ManagedState& m) {
  std::string creds;
  bool remember = false;
  if (!take(c, "creds", args::text(c.payload, c.name, "creds"), creds)) return;
  wipe_text_arg(c, "creds");
  if (!take(c, "remember", args::boolean(c.payload, c.name, "remember"), remember)) {
    // Same duty as in `arm_signing_key`: on this early return nobody else wipes the local copy.
    sodium_memzero(creds.data(), creds.size());
    return;
  }
  answer(c, commands::arm_l2_creds(m.state, std::move(creds), remember));
}

void book_abrir(Call& c, const ManagedState& m) {
  std::string canal;
  std::vector<std::string> tokens;
  if (!take(c, "canal", args::text(c.payload, c.name, "canal"), canal)) return;
  if (!take(c, "tokens", args::texts(c.payload, c.name, "tokens"), tokens)) return;
  // The window label comes from the call itself, not from its arguments, so a payload key cannot
  // change it.
  answer(c, commands::book_abrir(m.app, c.window, m.central, canal, tokens));
}

void book_fechar(Call& c, const ManagedState& m) {
  std::string canal;
  std::optional<std::uint16_t> codigo;
  if (!take(c, "canal", args::text(c.payload, c.name, "canal"), canal)) return;
  if (!take(c, "codigo", args::optional_u16(c.payload, c.name, "codigo"), codigo)) return;
  answer(c, commands::book_fechar(m.central, canal, codigo));
}

struct Entry {
  std::string_view name;
  Handler run;
};

// The size must equal the number of entries. One entry too few would leave a last element with an
// empty name and a null handler, which a call with an empty name would match and run.
const std::array<Entry, 13> kCommands{{
    {"arm_signing_key", arm_signing_key},
    {"arm_l2_creds", arm_l2_creds},
    {"get_signing_key", [](Call& c, const ManagedState& m) { answer(c, commands::get_signing_key(m.state)); }},
    {"get_l2_creds", [](Call& c, const ManagedState& m) { answer(c, commands::get_l2_creds(m.state)); }},
    {"has_signing_key", [](Call& c, const ManagedState& m) { answer(c, commands::has_signing_key(m.state)); }},
    {"has_l2_creds", [](Call& c, const ManagedState& m) { answer(c, commands::has_l2_creds(m.state)); }},
    {"has_persisted_signing_key",
     [](Call& c, const ManagedState& m) { answer(c, commands::has_persisted_signing_key(m.state)); }},
    {"clear_signing_key", [](Call& c, const ManagedState& m) { answer(c, commands::clear_signing_key(m.state)); }},
    {"book_abrir", book_abrir},
    {"book_fechar", book_fechar},
    {"book_situacao", [](Call& c, const ManagedState& m) { answer(c, commands::book_situacao(m.central)); }},
    {"book_reiniciar_janela",
     [](Call& c, const ManagedState& m) { answer(c, commands::book_reiniciar_janela(c.window, m.central)); }},
    // Runs as a task: the whole call moves into it and the router returns at once.
    {"book_foto", [](Call& c, const ManagedState& m) { commands::book_foto(std::move(c), m.central); }},
}};

}  // namespace

std::span<const std::string_view> command_names() {
  // Static because the returned span points into this array; it is filled once, on the first call.
  static const auto names = [] {
    std::array<std::string_view, kCommands.size()> out;
    for (size_t i = 0; i < kCommands.size(); ++i) out[i] = kCommands[i].name;
    return out;
  }();
  return names;
}

bool invoke_router(Call call, const ManagedState& managed) {
  // Exact, case-sensitive, byte-by-byte names.
  for (const Entry& e : kCommands) {
    if (e.name == call.name) {
      // The handler may move the call away, as `book_foto` does, so `call` must not be read after
      // this.
      e.run(call, managed);
      return true;
    }
  }
  // Nothing has been answered at this point; an unknown name is left to the caller. True means a
  // handler ran, even if it refused.
  return false;
}

}  // namespace velatrix
