#pragma once
// What the loopback test servers share: their TLS identity and a listening
// socket on 127.0.0.1 with a port of the system's choice.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "certificados.h"

namespace velatrix::teste {

inline void identidade_do_servidor(boost::asio::ssl::context& tls, const Certificados& certificados) {
  tls.use_certificate_chain(boost::asio::buffer(certificados.servidor_pem()));
  tls.use_private_key(boost::asio::buffer(certificados.chave_pem()), boost::asio::ssl::context::pem);
}

inline void escutar_em_loopback(boost::asio::ip::tcp::acceptor& aceitador) {
  boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address("127.0.0.1"), 0);
  aceitador.open(local.protocol());
  aceitador.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
  aceitador.bind(local);
  aceitador.listen();
}

}  // namespace velatrix::teste
