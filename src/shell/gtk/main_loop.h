#pragma once
// The GTK main loop as the other threads reach it.

#include <glib.h>

#include <functional>
#include <utility>

namespace velatrix::shell::gtk {

// Runs `fn` on the GTK main loop; callable from any thread, never waits.
inline void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

}  // namespace velatrix::shell::gtk
