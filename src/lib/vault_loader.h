#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace velatrix {

// The read of the remembered vault entries at start. It begins on a thread of
// its own as the program's windows start to come up: the secret service may
// first have to be started on the session bus, and that wait then overlaps
// the display's and web context's set-up instead of the first page's start.
// on_setup hands over the callback that opens the held commands; it runs on
// the event loop (the default main context) once the entries are in and it
// has been handed over, whichever comes last.
class VaultLoader {
 public:
  explicit VaultLoader(std::function<void()> read);
  ~VaultLoader();  // joins
  VaultLoader(const VaultLoader&) = delete;
  VaultLoader& operator=(const VaultLoader&) = delete;

  // Starts the read unless it has started.
  void start();
  // Starts the read if nothing has; `loaded` runs on the event loop after it.
  void when_loaded(std::function<void()> loaded);
  // Waits for the read to end.
  void join();

 private:
  void read_then_hand_over();

  std::function<void()> read_;
  std::mutex lock_;  // guards the fields below
  std::thread thread_;
  bool started_ = false;
  bool done_ = false;
  std::function<void()> loaded_;
};

}  // namespace velatrix
