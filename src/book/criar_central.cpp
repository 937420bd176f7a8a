/*
 * Builds the book hub from a configuration, checking the market URL before the HTTP client is
 * made, so a bad URL throws before anything else exists. The same runtime executor serves the hub
 * and its connections. The environment keeps only a pointer to the event sink, which must
 * therefore outlive them.
 */
#include "book/criar_central.h"

#include <stdexcept>

#include "book/conexao_mercado.h"
#include "config/endpoints.h"
#include "net/wss_endpoint.h"

namespace velatrix::book {

ConfiguracaoDaCentral ConfiguracaoDaCentral::padrao() {
  ConfiguracaoDaCentral configuracao;
  configuracao.clob_rest = config::clob_rest_url();
  configuracao.mercado_ws = config::clob_market_ws_url();
  configuracao.http = net::HttpOptions::from_environment();
  return configuracao;
}

std::unique_ptr<CentralDoBook> criar_central_do_book(net::Runtime& runtime, SaidaDeEventos& saida,
                                                     ConfiguracaoDaCentral configuracao) {
  auto url = net::parse_wss_url(configuracao.mercado_ws);
  if (!url) throw std::invalid_argument("canal de mercado sem wss: " + configuracao.mercado_ws);
  auto http = std::make_unique<net::HttpClient>(configuracao.http);

  AmbienteDoMercado ambiente;
  ambiente.executor = runtime.executor();
  // A null `tls` is accepted: one context is then made here and shared by the connections.
  ambiente.tls = configuracao.tls ? std::move(configuracao.tls) : std::make_shared<net::SharedTlsContext>();
  ambiente.url = std::move(*url);
  ambiente.tempos = configuracao.tempos;
  ambiente.saida = &saida;
  return std::make_unique<CentralDoBook>(std::move(http), std::move(configuracao.clob_rest), runtime.executor(), saida,
                                         lancador_do_mercado(std::move(ambiente)));
}

}  // namespace velatrix::book
