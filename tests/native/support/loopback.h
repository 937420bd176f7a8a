#pragma once
// What the loopback test servers share: their TLS identity and a listening
// socket on 127.0.0.1 with a port of the system's choice.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "test_certificates.h"

namespace velatrix::test_support {

inline void use_server_identity(boost::asio::ssl::context& tls, const TestCertificates& certificates) {
  tls.use_certificate_chain(boost::asio::buffer(certificates.server_pem()));
  tls.use_private_key(boost::asio::buffer(certificates.key_pem()), boost::asio::ssl::context::pem);
}

inline void listen_on_loopback(boost::asio::ip::tcp::acceptor& acceptor) {
  boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address("127.0.0.1"), 0);
  acceptor.open(local.protocol());
  acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
  acceptor.bind(local);
  acceptor.listen();
}

}  // namespace velatrix::test_support
