// How a market-channel connection ends when the server closes it and then
// misbehaves at the TLS layer: the windows hear the server's own code and
// reason, or the frame's own failure, at once and never after the teardown.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <nlohmann/json.hpp>
#include <thread>

#include "book/central.h"
#include "book/conexao_mercado.h"
#include "loopback.h"
#include "net/runtime.h"
#include "net/websocket.h"
#include "recording_sink.h"
#include "test_certificates.h"

namespace velatrix::book {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using Clock = std::chrono::steady_clock;
using tcp = asio::ip::tcp;

// What the server does once its raw frame is written.
enum class After { drop_tcp, stay_silent, close_notify, keep_sending };

// A server frame (unmasked), written byte by byte so the server can
// misbehave below the websocket layer afterwards.
std::string frame(std::uint8_t opcode, const std::string& payload) {
  std::string out;
  out += static_cast<char>(0x80 | opcode);
  out += static_cast<char>(payload.size());  // every payload here is under 126 bytes
  return out + payload;
}

std::string close_frame(std::uint16_t code, const std::string& reason) {
  return frame(0x8, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)} + reason);
}

// One TLS websocket connection on loopback: reads the subscription, writes
// `raw`, then behaves as `after` says.
class RawServer {
 public:
  RawServer(const test_support::TestCertificates& certificates, std::string raw, After after)
      : tls_(asio::ssl::context::tls_server), acceptor_(io_) {
    test_support::use_server_identity(tls_, certificates);
    test_support::listen_on_loopback(acceptor_);
    thread_ = std::thread([this, raw = std::move(raw), after] { serve(raw, after); });
  }
  ~RawServer() {
    done_ = true;
    thread_.join();
  }

  std::string url() const { return "wss://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }
  Clock::time_point sent_at() const { return sent_at_.load(); }

 private:
  void serve(const std::string& raw, After after) {
    boost::system::error_code ec;
    asio::ssl::stream<tcp::socket> stream(acceptor_.accept(), tls_);
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (ec) return;
    websocket::stream<asio::ssl::stream<tcp::socket>&> ws(stream);
    ws.accept(ec);
    if (ec) return;
    boost::beast::flat_buffer subscription;
    ws.read(subscription, ec);
    if (ec) return;
    sent_at_ = Clock::now();
    asio::write(stream, asio::buffer(raw), ec);
    switch (after) {
      case After::drop_tcp: stream.next_layer().close(ec); return;
      case After::close_notify: stream.shutdown(ec); break;
      case After::keep_sending:
        for (int i = 0; i < 100 && !done_; ++i) {
          asio::write(stream, asio::buffer(frame(0x1, "{}")), ec);
          std::this_thread::sleep_for(20ms);
        }
        break;
      case After::stay_silent: break;
    }
    // Holds the socket open, past the client's teardown limit.
    auto until = Clock::now() + net::kTeardownLimit + 2s;
    while (!done_ && Clock::now() < until) std::this_thread::sleep_for(10ms);
  }

  asio::io_context io_;
  asio::ssl::context tls_;
  tcp::acceptor acceptor_;
  std::atomic<Clock::time_point> sent_at_{Clock::time_point::max()};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(HubClose, ServerCloseFrameIsHeardAtOnceWhateverTheTlsTeardownDoes) {
  struct Case {
    const char* name;
    std::string raw;
    After after;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {"close frame, then TCP dropped without close_notify", close_frame(4000, "bye"), After::drop_tcp, 4000, "bye"},
      {"close frame, then silence on an open socket", close_frame(4000, "bye"), After::stay_silent, 4000, "bye"},
      {"close frame, then close_notify", close_frame(4000, "bye"), After::close_notify, 4000, "bye"},
      {"close frame without status, then silence", frame(0x8, ""), After::stay_silent, 1005, ""},
      // The frame's own failure, not the TLS layer's complaint about the data
      // the server sends on after the client's close_notify.
      {"invalid UTF-8, then more frames", frame(0x1, "\xc3\x28"), After::keep_sending, 1006,
       "The WebSocket frame payload was not valid utf8"},
  };
  const auto& certificates = test_support::TestCertificates::for_process();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RecordingSink out;
    net::Runtime runtime{2};
    RawServer server(certificates, c.raw, c.after);
    AmbienteDoMercado environment;
    environment.executor = runtime.executor();
    environment.tls = std::make_shared<net::SharedTlsContext>();
    environment.url = *net::parse_wss_url(server.url());
    environment.saida = &out;  // the program's own timings: its 10 s tick is far off
    CentralDoBook hub(nullptr, "", runtime.executor(), out, lancador_do_mercado(std::move(environment)));
    ASSERT_EQ(book_abrir(hub, "main", "c", {"1"}), std::nullopt);

    ASSERT_TRUE(out.wait_for_count(2, 10s));
    const auto heard = Clock::now();
    const auto closed = out.events().at(1).json();
    EXPECT_EQ(closed["tipo"], "fechou");
    EXPECT_EQ(closed["codigo"], c.code);
    EXPECT_EQ(closed["motivo"], c.reason);
    EXPECT_LT(heard - server.sent_at(), net::kTeardownLimit);
  }
}

}  // namespace
}  // namespace velatrix::book
