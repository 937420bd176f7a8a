#pragma once
// Thin zones along the edges and corners of an undecorated, resizable window
// that start the window manager's resize: on X11 such a window has no resize
// border of its own.

#include <gtk/gtk.h>

namespace velatrix::shell::gtk {

// Puts `content` into `window`, inside an overlay that carries the edge
// zones when the window is undecorated and resizable; otherwise adds it as it
// stands.
void add_with_resize_edges(GtkWindow* window, GtkWidget* content);

// True only while the pointer's primary button is held, so that a move or a
// resize asked for after the release does not leave the window manager
// dragging the window with the bare pointer.
bool primary_button_held(GtkWidget* widget);

}  // namespace velatrix::shell::gtk
