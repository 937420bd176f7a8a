#pragma once

#include <functional>
#include <string>

#include "book/central.h"

namespace velatrix::book {

// Answer of `book_foto`: the book's JSON text as a reply, or a refusal
// "<status>|<detail>" (status 0 when no answer arrived).
struct RespostaDaFoto {
  bool recusada = false;
  std::string texto;
};

// Fetches the current book of one token from the CLOB's REST host. Returns at
// once; `responder` runs exactly once, on one of the runtime's workers.
void book_foto(CentralDoBook& central, const std::string& token, std::function<void(RespostaDaFoto)> responder);

}  // namespace velatrix::book
