#pragma once
// Owned references to what GLib-based libraries hand out (GObjects, hash
// tables, secret values, bytes): one holder for every platform backend, so a
// reference is released exactly once whichever way a function returns.

#include <glib-object.h>

#include <memory>

namespace velatrix::platform {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const noexcept {
    Free(p);
  }
};

// A reference released with `Free` (g_hash_table_unref, secret_value_unref, ...).
template <class T, auto Free>
using GPtr = std::unique_ptr<T, FreeWith<Free>>;

struct UnrefObject {
  void operator()(gpointer p) const noexcept { g_object_unref(p); }
};

// A GObject reference.
template <class T>
using GObjectPtr = std::unique_ptr<T, UnrefObject>;

// Takes a reference of its own to `p` (sinking a floating one).
template <class T>
GObjectPtr<T> take_ref(T* p) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(p)));
}

}  // namespace velatrix::platform
