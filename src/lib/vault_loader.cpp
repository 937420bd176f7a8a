#include "lib/vault_loader.h"

#include <glib.h>

#include <cstdio>
#include <utility>

namespace velatrix {
namespace {

void run_on_event_loop(std::function<void()> f) {
  auto* boxed = new std::function<void()>(std::move(f));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace

VaultLoader::VaultLoader(std::function<void()> read) : read_(std::move(read)) {}

VaultLoader::~VaultLoader() { join(); }

void VaultLoader::start() {
  std::lock_guard lock(lock_);
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { read_then_hand_over(); });
}

void VaultLoader::when_loaded(std::function<void()> loaded) {
  start();
  {
    std::lock_guard lock(lock_);
    if (!done_) {
      loaded_ = std::move(loaded);
      return;
    }
  }
  run_on_event_loop(std::move(loaded));
}

void VaultLoader::join() {
  std::thread thread;
  {
    std::lock_guard lock(lock_);
    thread = std::move(thread_);
  }
  if (thread.joinable()) thread.join();
}

void VaultLoader::read_then_hand_over() {
  try {
    read_();
  } catch (...) {
    std::fprintf(stderr, "velatrix: the remembered vault entries could not be read\n");
  }
  std::function<void()> loaded;
  {
    std::lock_guard lock(lock_);
    done_ = true;
    loaded = std::move(loaded_);
  }
  if (loaded) run_on_event_loop(std::move(loaded));
}

}  // namespace velatrix
