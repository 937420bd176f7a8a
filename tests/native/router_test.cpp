// The command router on its real table: name matching, argument extraction
// and the failure texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "lib/router.h"

namespace velatrix {
namespace {

using nlohmann::json;
using shell::Answer;
using shell::Call;
using shell::RawBytes;

// handled tells whether the router knew the name. answer stays empty if the responder was not
// called, so "unknown" and "refused" can be told apart.
struct Outcome {
  bool handled = false;
  std::optional<Answer> answer;
};

// Runs one call through the router with no managed state: only calls that
// fail before a command body runs may be sent this way.
Outcome route(std::string name, shell::Payload payload) {
  // The responder holds its own share of this slot, so the slot lives as long as the responder
  // does, even after this function has returned.
  auto answer = std::make_shared<std::optional<Answer>>();
  Call call{std::move(name), std::move(payload), "main", shell::Responder([answer](const Answer& a) { *answer = a; })};
  Outcome o;
  o.handled = invoke_router(std::move(call), ManagedState{});
  // Read as soon as the router returns, so only an answer given during the call is seen.
  o.answer = *answer;
  return o;
}

TEST(Router, HoldsTheThirteenCommands) {
  // A sorted copy, so the order of the table does not matter, while a missing, extra or repeated
  // command still makes the vectors differ.
  std::vector<std::string_view> names(command_names().begin(), command_names().end());
  std::sort(names.begin(), names.end());
  std::vector<std::string_view> expected{"arm_l2_creds",    "arm_signing_key",   "book_abrir",
                                         "book_fechar",     "book_foto",         "book_reiniciar_janela",
                                         "book_situacao",   "clear_signing_key", "get_l2_creds",
                                         "get_signing_key", "has_l2_creds",      "has_persisted_signing_key",
                                         "has_signing_key"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(Router, NamesMatchExactlyOrNotAtAll) {
  // Other letter cases, added spaces, a shortened name, a longer one and the empty name: the
  // router neither trims nor folds case nor accepts prefixes.
  for (const char* name : {"Has_signing_key", "has_signing_key ", "HAS_SIGNING_KEY", " book_foto", "book_fot",
                           "book_fotos", "", "shell:app.version"}) {
    SCOPED_TRACE(name);
    Outcome o = route(name, json::object());
    EXPECT_FALSE(o.handled);
    EXPECT_FALSE(o.answer.has_value()) << "an unknown name is left for the shell to refuse";
  }
}

// The refusal texts live in one table shared with the browser tests' shell
// double, so the double cannot drift from the router.
json refusal_cases() {
  std::ifstream in(VELATRIX_REFUSAL_CASES);
  // Parsing throws if the file cannot be read, so a lost table fails the test instead of leaving
  // it with no cases to check.
  return json::parse(in);
}

TEST(Router, RefusesBadArgumentsBeforeTheBodyRuns) {
  const json cases = refusal_cases();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const auto command = c.at("command").get<std::string>();
    SCOPED_TRACE(command + " " + c.at("payload").dump());
    Outcome o = route(command, c.at("payload"));
    // A refused call still counts as handled: the router knew the name and has answered, so the
    // shell must not answer again.
    EXPECT_TRUE(o.handled);
    ASSERT_TRUE(o.answer.has_value());
    EXPECT_TRUE(o.answer->refused);
    EXPECT_EQ(o.answer->value, c.at("text"));
  }
}

TEST(Router, BytesPayloadIsRefusedForTheFirstKeyedArgument) {
  // A bytes payload has no members, so the refusal comes at the first argument the command looks
  // up by name, here "key".
  Outcome o = route("arm_signing_key", RawBytes{{1, 2, 3}});
  ASSERT_TRUE(o.answer.has_value());
  EXPECT_TRUE(o.answer->refused);
  EXPECT_EQ(o.answer->value,
            json("invalid args `key` for command `arm_signing_key`: command arm_signing_key expected a value for key "
                 "key but the IPC call used a bytes payload"));
}

TEST(RouterArgs, CodigoIsOptionalAndRangeChecked) {
  struct Case {
    json payload;
    // Two levels keep three outcomes apart: outer empty is a refusal, inner empty is a code that
    // is absent or null, and a number is a code that was given.
    std::optional<std::optional<std::uint16_t>> expected;  // outer empty: refused
  };
  // A bare std::nullopt empties the outer level, while an empty std::optional<std::uint16_t> fills
  // it with "no code". 65535 is the last value that fits; 65536 has to be refused, since narrowing
  // it to 16 bits would silently give 0.
  const Case cases[] = {
      {json::object(), std::optional<std::uint16_t>{}},
      {{{"codigo", nullptr}}, std::optional<std::uint16_t>{}},
      {{{"codigo", 0}}, std::optional<std::uint16_t>{0}},
      {{{"codigo", 4000}}, std::optional<std::uint16_t>{4000}},
      {{{"codigo", 65535}}, std::optional<std::uint16_t>{65535}},
      {{{"codigo", 65536}}, std::nullopt},
      {{{"codigo", 70000}}, std::nullopt},
      {{{"codigo", 1.5}}, std::nullopt},
      {{{"codigo", true}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    auto taken = args::optional_u16(c.payload, "book_fechar", "codigo");
    // ASSERT, because the comparison below dereferences the taken value and needs it to be
    // present.
    ASSERT_EQ(taken.value.has_value(), c.expected.has_value()) << taken.reason;
    if (c.expected) {
      EXPECT_EQ(*taken.value, *c.expected);
    }
  }
}

TEST(RouterArgs, ExtraMembersAreIgnored) {
  // "Key" differs from "key" only in case and holds a number, so a lookup that ignored case could
  // pick up the wrong member.
  json payload{{"key", "0xabc"}, {"remember", false}, {"other", {1, 2}}, {"Key", 5}};
  auto key = args::text(payload, "arm_signing_key", "key");
  auto remember = args::boolean(payload, "arm_signing_key", "remember");
  ASSERT_TRUE(key.value && remember.value);
  EXPECT_EQ(*key.value, "0xabc");
  EXPECT_FALSE(*remember.value);

  auto tokens = args::texts(json{{"tokens", json::array({"1", "22"})}, {"x", 1}}, "book_abrir", "tokens");
  ASSERT_TRUE(tokens.value);
  EXPECT_EQ(*tokens.value, (std::vector<std::string>{"1", "22"}));
}

TEST(Responder, AnswersOnceFromAnyThread) {
  // Atomic, so that several deliveries at once would still be counted correctly and show up as a
  // number above 1.
  std::atomic<int> delivered{0};
  shell::Responder r([&](const Answer&) { delivered++; });
  std::vector<std::thread> threads;
  threads.reserve(8);
  // Each thread has its own copy of the responder, so the rule of a single answer has to be shared
  // between copies rather than kept in each one.
  for (int i = 0; i < 8; ++i) threads.emplace_back([r, i] { r.reply(i); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered.load(), 1);
  // A refusal after the reply reports false, which tells the caller that its answer was not the
  // one used.
  EXPECT_FALSE(r.refuse("late"));
}

}  // namespace
}  // namespace velatrix
