#pragma once

#include <chrono>

namespace velatrix::book {

// Every timing of the hub's connections, in one place so tests can scale
// them down.
struct TemposDoBook {
  using duracao = std::chrono::steady_clock::duration;
  duracao tick = std::chrono::seconds(10);      // keep-alive "PING" and the checks below
  duracao silencio = std::chrono::seconds(35);  // nothing received for longer: 4001
  duracao ocioso = std::chrono::seconds(30);    // no token for longer: 1000
  // Resolve, TCP connect, TLS handshake and upgrade together; a stuck
  // handshake would otherwise leave its windows without any event.
  duracao conectar = std::chrono::seconds(35);
};

}  // namespace velatrix::book
