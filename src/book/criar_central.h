#pragma once

#include <memory>
#include <string>

#include "book/central.h"
#include "book/tempos.h"
#include "net/http_client.h"
#include "net/runtime.h"
#include "net/tls_context.h"

namespace velatrix::book {

struct ConfiguracaoDaCentral {
  std::string clob_rest;   // HTTPS origin of the CLOB REST API
  std::string mercado_ws;  // wss URL of the market channel
  TemposDoBook tempos;
  net::HttpOptions http;  // 10 s per request; CA from the environment
  // The market connections' TLS context; whoever holds it may start making
  // it early (the program does, as its windows come up).
  std::shared_ptr<net::SharedTlsContext> tls = std::make_shared<net::SharedTlsContext>();

  // The compiled-in endpoints and the production timings.
  static ConfiguracaoDaCentral padrao();
};

// The hub with its HTTP client and its connections on `runtime`. Throws
// net::HttpClientError when the client cannot be built, std::invalid_argument
// for a market-channel URL that is not wss.
std::unique_ptr<CentralDoBook> criar_central_do_book(net::Runtime& runtime, SaidaDeEventos& saida,
                                                     ConfiguracaoDaCentral configuracao);

}  // namespace velatrix::book
