// The process-wide HTTP client against an HTTPS server on loopback, and the
// lossy UTF-8 decoding of bodies.
#include <gtest/gtest.h>

#include <future>

#include "https_server.h"
#include "net/http_client.h"
#include "net/utf8.h"
#include "test_certificates.h"

namespace velatrix::net {
namespace {

using test_support::HttpsServer;
using test_support::PeerResponse;

// Turns the callback interface into a blocking call; pronto outlives the callback because get
// waits for it.
HttpResponse buscar(HttpClient& cliente, const std::string& url) {
  std::promise<HttpResponse> pronto;
  cliente.get(url, [&](HttpResponse r) { pronto.set_value(std::move(r)); });
  return pronto.get_future().get();
}

TEST(HttpClient, TrustsTheCaFromSslCertFileAndReusesOneConnection) {
  const auto& certificados = test_support::TestCertificates::for_process();
  HttpsServer servidor(certificados,
                       [](const test_support::PeerRequest& pedido, const HttpsServer::Responder& responder) {
                         responder(PeerResponse{200, "eco " + pedido.target});
                       });
  HttpClient cliente;  // CA from the environment
  // Each request finishes before the next starts, so a client that keeps its connection alive
  // needs just one for all 20.
  for (int i = 0; i < 20; ++i) {
    const HttpResponse resposta = buscar(cliente, servidor.base() + "/x?i=" + std::to_string(i));
    ASSERT_TRUE(resposta.answered) << resposta.error;
    EXPECT_EQ(resposta.status, 200);
    EXPECT_EQ(resposta.body, "eco /x?i=" + std::to_string(i));
  }
  EXPECT_EQ(servidor.connections(), 1);
}

TEST(HttpClient, RefusesAServerItsCaDoesNotVouchFor) {
  // The result is not needed: the call makes the process-wide certificates available before the
  // client reads its CA from the environment. The server then uses a separate set, signed by a CA
  // the client does not know.
  test_support::TestCertificates::for_process();
  test_support::TestCertificates outra_ca;
  HttpsServer servidor(outra_ca, [](const auto&, const HttpsServer::Responder& responder) { responder({200, "{}"}); });
  HttpClient cliente;
  const HttpResponse resposta = buscar(cliente, servidor.base() + "/book");
  EXPECT_FALSE(resposta.answered);
  EXPECT_FALSE(resposta.error.empty());
  // The TLS handshake fails first, so no HTTP request ever reaches the handler.
  EXPECT_EQ(servidor.requests(), 0);
}

TEST(HttpClient, BodyLongerThanTheBoundFailsTheRequest) {
  const auto& certificates = test_support::TestCertificates::for_process();
  constexpr std::size_t kBound = 1 << 20;
  HttpsServer servidor(
      certificates, [](const test_support::PeerRequest& request, const HttpsServer::Responder& responder) {
        // The path picks the size: "/over" gets 1048577 bytes, one more than the bound, and any
        // other path exactly 1048576.
        responder(PeerResponse{200, std::string(request.target == "/over" ? kBound + 1 : kBound, 'x')});
      });
  HttpOptions options = HttpOptions::from_environment();
  options.max_body_bytes = kBound;
  HttpClient cliente(options);
  const HttpResponse over = buscar(cliente, servidor.base() + "/over");
  EXPECT_FALSE(over.answered);
  // What had arrived before the bound was passed is not handed over as a partial body.
  EXPECT_TRUE(over.body.empty());
  EXPECT_EQ(over.error, "the answer's body is longer than 1048576 bytes");
  // The same client goes on working after the failed request, and a body of exactly the bound is
  // accepted.
  const HttpResponse at = buscar(cliente, servidor.base() + "/at");
  ASSERT_TRUE(at.answered) << at.error;
  EXPECT_EQ(at.body.size(), kBound);
}

TEST(HttpClient, ManyRequestsInFlightAtOnce) {
  const auto& certificados = test_support::TestCertificates::for_process();
  std::mutex trava;
  std::vector<HttpsServer::Responder> retidos;
  HttpsServer servidor(certificados, [&](const auto&, const HttpsServer::Responder& responder) {
    std::lock_guard lock(trava);
    retidos.push_back(responder);
    // Nobody is answered until the eighth request is in, so a client that allowed fewer at once
    // would never get a reply.
    if (retidos.size() == 8) {
      for (auto& r : retidos) r({200, "ok"});
    }
  });
  HttpClient cliente;
  // Sized up front because the callbacks keep references to the elements, which growing the vector
  // would invalidate.
  std::vector<std::promise<HttpResponse>> prontos(8);
  for (auto& pronto : prontos) {
    cliente.get(servidor.base() + "/lento", [&pronto](HttpResponse r) { pronto.set_value(std::move(r)); });
  }
  for (auto& pronto : prontos) EXPECT_EQ(pronto.get_future().get().body, "ok");
}

// A truncated but so far valid prefix such as E2 82 becomes one replacement. After ED only 80 to
// 9F may follow, so in ED A0 80 the first byte fails alone and the other two are stray
// continuation bytes: three replacements.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubsequence) {
  struct Caso {
    std::string entrada;
    std::string saida;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Caso> casos = {
      {"abc", "abc"},
      {"n\xC3\xA3o", "n\xC3\xA3o"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},      // truncated at the end
      {"\xE2\x82", fffd},  // truncated 3-byte sequence: one replacement
      {"\xE2\x82"
       "A",
       fffd + "A"},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate: each byte
      {"\xC0\xAF", fffd + fffd},             // overlong
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const auto& caso : casos) EXPECT_EQ(utf8_lossy(caso.entrada), caso.saida) << caso.entrada;
  // Counts code points: "a", "é", "€" and the emoji make four characters in 10 bytes, and the "b"
  // is cut.
  EXPECT_EQ(utf8_prefix("aé€😀b", 4), "aé€😀");
  EXPECT_EQ(utf8_prefix("ab", 200), "ab");
}

}  // namespace
}  // namespace velatrix::net
