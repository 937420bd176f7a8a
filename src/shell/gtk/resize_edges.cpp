/*
 * Gives an undecorated, resizable window edges the pointer can grab, by laying transparent event
 * boxes over its content, each tied to one row of a constant table. The row's alignment and size
 * place the box, its cursor is set once the box is realized, and a press hands the row's edge to
 * the window manager, which does the resizing from there. A separate query reads the live state of
 * the primary button.
 */
#include "shell/gtk/resize_edges.h"

namespace velatrix::shell::gtk {
namespace {

// Logical pixels: thick enough to hit, thin enough to leave the page its edge.
constexpr int kEdge = 5;
// Larger than an edge strip, so a corner's square covers the last 12 pixels of both sides that
// meet there.
constexpr int kCorner = 12;

struct Zone {
  GdkWindowEdge edge;
  GtkAlign halign, valign;
  int width, height;  // -1: the whole side
  const char* cursor;
};

// Corners last, so they lie above the edges they overlap.
constexpr Zone kZones[] = {
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kEdge, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kEdge, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, kEdge, -1, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, kEdge, -1, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kCorner, kCorner, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kCorner, kCorner, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kCorner, kCorner, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kCorner, kCorner, "se-resize"},
};

gboolean on_press(GtkWidget* box, GdkEventButton* e, gpointer data) {
  // A double click also sends GDK_2BUTTON_PRESS after its plain presses; that event and other
  // buttons go on to further handlers.
  if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto* zone = static_cast<const Zone*>(data);
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(box));
  gtk_window_begin_resize_drag(window, zone->edge, static_cast<gint>(e->button), static_cast<gint>(e->x_root),
                               static_cast<gint>(e->y_root), e->time);
  return TRUE;
}

void on_realize(GtkWidget* box, gpointer data) {
  const auto* zone = static_cast<const Zone*>(data);
  // The box has a GdkWindow only from realize on, so its cursor cannot be set where the box is
  // made.
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(box), zone->cursor);
  if (cursor) {
    gdk_window_set_cursor(gtk_widget_get_window(box), cursor);
    g_object_unref(cursor);
  }
}

}  // namespace

void add_with_resize_edges(GtkWindow* window, GtkWidget* content) {
  // Both properties are read only here, so they must be set on the window before this call.
  if (gtk_window_get_decorated(window) || !gtk_window_get_resizable(window)) {
    gtk_container_add(GTK_CONTAINER(window), content);
    return;
  }
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  for (const Zone& zone : kZones) {
    // An event box with a window of its own: it takes the presses above the
    // page and shows its own cursor; its background is transparent.
    GtkWidget* box = gtk_event_box_new();
    gtk_widget_set_halign(box, zone.halign);
    gtk_widget_set_valign(box, zone.valign);
    gtk_widget_set_size_request(box, zone.width, zone.height);
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
    // The handlers get a pointer into the static table, which outlives the boxes.
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), const_cast<Zone*>(&zone));
    g_signal_connect(box, "realize", G_CALLBACK(on_realize), const_cast<Zone*>(&zone));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box);
  }
  gtk_container_add(GTK_CONTAINER(window), overlay);
}

bool primary_button_held(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  // Without a realized window there is nothing to ask, which counts as not held.
  if (!window) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GdkModifierType state = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
  return (state & GDK_BUTTON1_MASK) != 0;
}

}  // namespace velatrix::shell::gtk
