#pragma once
// The GTK main loop as the other threads reach it.

#include <glib.h>

#include <cstdio>
#include <functional>
#include <type_traits>
#include <utility>

namespace velatrix::shell::gtk {

// The edge of every callback GLib or GTK makes into the shell: no exception
// may unwind through C frames. A failure is logged with a fixed text (what an
// exception carries may hold a secret) and `fallback` is returned.
template <class F, class R = std::invoke_result_t<F>>
R guarded(const char* where, F&& body, R fallback = R()) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    std::fprintf(stderr, "velatrix: %s failed\n", where);
    return fallback;
  }
}

template <class F>
void guarded(const char* where, F&& body) noexcept requires std::is_void_v<std::invoke_result_t<F>> {
  try {
    std::forward<F>(body)();
  } catch (...) {
    std::fprintf(stderr, "velatrix: %s failed\n", where);
  }
}

// Runs `fn` on the GTK main loop; callable from any thread, never waits.
inline void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        guarded("a task on the main loop", [p] { (*static_cast<std::function<void()>*>(p))(); });
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace velatrix::shell::gtk
