/*
 * Collects emitted events in arrival order under one mutex, so a test thread can wait for them
 * while other threads emit. Each emit appends and wakes the waiters, which test their condition
 * again on the whole list.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/eventos.h"

namespace velatrix::test_support {

struct RecordedEvent {
  std::string window;
  std::string name;
  std::string payload;  // as emitted
  // Parses anew on each call and throws when the payload is not valid JSON.
  nlohmann::json json() const { return nlohmann::json::parse(payload); }
};

// Records what the hub emits, for tests to wait on and inspect.
class RecordingSink : public book::SaidaDeEventos {
 public:
  void emitir(const std::string& window, std::string_view event, std::string payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({window, std::string(event), std::move(payload)});
    changed_.notify_all();
  }

  // Returns a copy, which later emits do not change.
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // Bounded only so a broken test fails instead of hanging.
  bool wait_for(const std::function<bool(const std::vector<RecordedEvent>&)>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(20)) const {
    // The condition runs with the mutex held, so it must look only at the vector it is given;
    // calling events() from it would lock the same mutex twice.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return condition(events_); });
  }

  // At least `n`, so extra events arriving before the waiter wakes do not make it miss the count.
  bool wait_for_count(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(20)) const {
    return wait_for([n](const auto& e) { return e.size() >= n; }, bound);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

}  // namespace velatrix::test_support
