#pragma once
// Bodies of the program's commands, called by the router with their
// arguments already taken out of the call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/router.h"
#include "shell/call.h"

namespace velatrix::commands {

using shell::Answer;

// Vault (vault_commands.cpp).
Answer arm_signing_key(Vault* state, std::string key, bool remember);
Answer arm_l2_creds(Vault* state, std::string creds, bool remember);
Answer get_signing_key(Vault* state);
Answer get_l2_creds(Vault* state);
Answer has_signing_key(Vault* state);
Answer has_l2_creds(Vault* state);
Answer has_persisted_signing_key(Vault* state);
Answer clear_signing_key(Vault* state);

// Order-book hub (book_commands.cpp).
Answer book_abrir(shell::App* app, std::string_view window, CentralDoBook* central, const std::string& canal,
                  const std::vector<std::string>& tokens);
Answer book_fechar(CentralDoBook* central, const std::string& canal, std::optional<std::uint16_t> codigo);
Answer book_situacao(CentralDoBook* central);
Answer book_reiniciar_janela(std::string_view window, CentralDoBook* central);

// Takes the whole call: the task reads `token` itself and answers through
// the call's responder from a worker thread.
void book_foto(shell::Call call, CentralDoBook* central);

}  // namespace velatrix::commands
