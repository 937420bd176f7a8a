#pragma once
// What the loopback test servers share: their TLS identity and a listening
// socket on 127.0.0.1 with a port of the system's choice.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "test_certificates.h"

namespace velatrix::test_support {

inline void use_server_identity(boost::asio::ssl::context& tls, const TestCertificates& certificados) {
  tls.use_certificate_chain(boost::asio::buffer(certificados.server_pem()));
  tls.use_private_key(boost::asio::buffer(certificados.key_pem()), boost::asio::ssl::context::pem);
}

inline void listen_on_loopback(boost::asio::ip::tcp::acceptor& aceitador) {
  boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address("127.0.0.1"), 0);
  aceitador.open(local.protocol());
  aceitador.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
  aceitador.bind(local);
  aceitador.listen();
}

}  // namespace velatrix::test_support
