/*
 * Carries out the shell's services for a page. A call enters through run_service, which finds the
 * service's row in a table, picks the window to act on (the caller, or for window services the one
 * named by "label") and runs the row's handler. Handlers check their JSON arguments first, then
 * act through GTK or the host, and return a reply or a refusal with its text. Sizes and positions
 * come in as logical pixels, while the size and position queries answer in device pixels.
 */
#include "shell/gtk/services.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "shell/events.h"
#include "shell/gtk/resize_edges.h"
#include "shell/gtk/window.h"
#include "shell/opener_scope.h"

namespace velatrix::shell::gtk {

namespace {

using nlohmann::json;

// Bounds of what a page may ask of a window. A side is at most 4096 device
// pixels (a 4K screen's width and more), so one window surface stays at
// 64 MiB or under; in logical pixels that is 4096 over the scale factor.
// Positions are in logical pixels, the window system's own range.
constexpr int kMaxSurfaceSide = 4096;
constexpr double kMaxPosition = 32767;

// The refusal for a number in `args[key]` that is not finite or lies outside
// [lo, hi]; nothing when it is absent, not a number, or within bounds.
std::optional<std::string> out_of_range(const json& args, const char* key, std::string_view service, double lo,
                                        double hi) {
  // On a JSON value that is not an object, find gives end(), so such arguments count as absent.
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (std::isfinite(v) && v >= lo && v <= hi) return std::nullopt;
  // With a caller at scale factor 2, a width of 5000 for a new window gives "expected a number
  // from 1 to 2048, got 5000".
  return "invalid args `" + std::string(key) + "` for command `" + std::string(service) + "`: expected a number from " +
         std::to_string(static_cast<long>(lo)) + " to " + std::to_string(static_cast<long>(hi)) + ", got " + it->dump();
}

// The first refusal of `keys`, each checked against [lo, hi].
std::optional<std::string> first_out_of_range(const json& args, std::initializer_list<const char*> keys,
                                              std::string_view service, double lo, double hi) {
  for (const char* key : keys) {
    if (auto refusal = out_of_range(args, key, service, lo, hi)) return refusal;
  }
  return std::nullopt;
}

// A whole number of `args[key]`, once out_of_range has passed it.
std::optional<int> int_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  // Rounds to the nearest whole number, halves away from zero: 1.5 becomes 2 and 0.4 becomes 0.
  // The cast to int relies on the range check having run first.
  return static_cast<int>(std::lround(it->get<double>()));
}

int scale_of(Window& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk())); }

// The largest side, in logical pixels, of a window at `w`'s scale factor.
int max_size(Window& w) { return kMaxSurfaceSide / std::max(1, scale_of(w)); }

// --- services of the application

Answer create_window(ServiceHost& host, Window& caller, const json& args) {
  constexpr std::string_view kName = "shell:window.create";
  // The new window opens at its caller's scale factor.
  const double most = max_size(caller);
  // The checks stop at the first refusal, so the page hears of one bad number at a time. A minimum
  // may be 0, a size may not.
  auto refusal = first_out_of_range(args, {"width", "height"}, kName, 1, most);
  if (!refusal) refusal = first_out_of_range(args, {"minWidth", "minHeight"}, kName, 0, most);
  if (!refusal) refusal = first_out_of_range(args, {"x", "y"}, kName, -kMaxPosition, kMaxPosition);
  WindowConfig c;
  // A value of the wrong type counts as absent here and in the helpers for flags and numbers, so a
  // width sent as the text "900" falls back to 800 without a refusal.
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  };
  auto flag = [&](const char* key, bool fallback) {
    auto it = args.find(key);
    return it != args.end() && it->is_boolean() ? it->get<bool>() : fallback;
  };
  c.label = text("label").value_or("");
  c.url = text("url").value_or("");
  c.title = text("title").value_or(host.manifest().product_name);
  c.width = int_arg(args, "width").value_or(800);
  c.height = int_arg(args, "height").value_or(600);
  // Minimum sizes and positions stay unset when not given, so open_window can tell them from a
  // given 0.
  c.min_width = int_arg(args, "minWidth");
  c.min_height = int_arg(args, "minHeight");
  c.x = int_arg(args, "x");
  c.y = int_arg(args, "y");
  c.resizable = flag("resizable", true);
  c.decorations = flag("decorations", true);
  c.always_on_top = flag("alwaysOnTop", false);
  c.focus = flag("focus", true);
  c.visible = flag("visible", true);
  c.center = flag("center", false);
  std::string error;
  // The configuration is filled in even after a refusal because the failure event below needs the
  // label. A non-empty error then keeps open_window from being called.
  if (refusal) error = std::move(*refusal);
  if (!error.empty() || !host.open_window(c, &error)) {
    // The caller learns of a failure in two ways: as an event that names the label, and as the
    // refusal of its call.
    host.emit(caller.label(), event::window_create_failed, {{"label", c.label}, {"error", error}});
    return Answer::refuse(error);
  }
  return Answer::reply(nullptr);
}

Answer list_windows(ServiceHost& host, Window&, const json&) { return Answer::reply(host.labels()); }

Answer app_version(ServiceHost& host, Window&, const json&) { return Answer::reply(host.manifest().version); }

// The component, the argument's type and the opener's scope are checked in that order, and the
// address is launched only when all three pass.
Answer open_url(ServiceHost& host, Window&, const json& args) {
  if (!host.has_component(Component::opener)) return Answer::refuse("the opener is not available");
  auto it = args.find("url");
  if (it == args.end() || !it->is_string()) return Answer::refuse("url must be a text");
  std::string url = it->get<std::string>();
  if (!opener_allows(host.manifest().opener, url)) return Answer::refuse("address not allowed by the opener's scope");
  GError* err = nullptr;
  // The system's default handler; no shell is involved.
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
    std::string msg = err ? err->message : "could not open the address";
    g_clear_error(&err);
    return Answer::refuse(msg);
  }
  return Answer::reply(nullptr);
}

Answer restart(ServiceHost& host, Window&, const json&) {
  if (!host.has_component(Component::process)) return Answer::refuse("restart is not available");
  // The host returns a text only when the restart cannot go ahead, so an empty result is the
  // success case.
  if (auto refusal = host.restart_program()) return Answer::refuse(*refusal);
  return Answer::reply(nullptr);
}

// --- services of one window (the caller's, or the one its "label" names)

Answer set_focus(ServiceHost&, Window& w, const json&) {
  gtk_window_present(w.gtk());
  return Answer::reply(nullptr);
}

Answer close(ServiceHost&, Window& w, const json&) {
  // Works like the window's close button: GTK sends a delete event, which a handler may stop, so a
  // reply does not mean that the window is gone.
  gtk_window_close(w.gtk());
  return Answer::reply(nullptr);
}

Answer minimize(ServiceHost&, Window& w, const json&) {
  gtk_window_iconify(w.gtk());
  return Answer::reply(nullptr);
}

Answer set_title(ServiceHost&, Window& w, const json& args) {
  auto t = args.find("title");
  if (t == args.end() || !t->is_string()) return Answer::refuse("title must be a text");
  gtk_window_set_title(w.gtk(), t->get<std::string>().c_str());
  return Answer::reply(nullptr);
}

Answer set_size(ServiceHost&, Window& w, const json& args) {
  const double most = max_size(w);
  // The lower bound is negative on purpose: 0 or -5 passes here and gets the clearer refusal about
  // positive numbers below, while numbers too large in either direction are refused with the
  // range.
  if (auto refusal = first_out_of_range(args, {"width", "height"}, "shell:window.set_size", -most, most)) {
    return Answer::refuse(*refusal);
  }
  auto width = int_arg(args, "width"), height = int_arg(args, "height");
  // Tested after rounding, so 0.4 has become 0 and is refused too.
  if (!width || !height || *width <= 0 || *height <= 0) {
    return Answer::refuse("width and height must be positive numbers");
  }
  // A size below the window's minimum is raised to it, not refused: a width of 300 with a minimum
  // of 400 gives 400.
  gtk_window_resize(w.gtk(), std::max(*width, w.min_width()), std::max(*height, w.min_height()));
  return Answer::reply(nullptr);
}

Answer set_min_size(ServiceHost&, Window& w, const json& args) {
  const double most = max_size(w);
  if (auto refusal = first_out_of_range(args, {"width", "height"}, "shell:window.set_min_size", -most, most)) {
    return Answer::refuse(*refusal);
  }
  auto width = int_arg(args, "width"), height = int_arg(args, "height");
  // A side that is not given becomes 0, so a call with only a width also resets the minimum
  // height.
  w.set_min_size(width.value_or(0), height.value_or(0));
  int cw, ch;
  gtk_window_get_size(w.gtk(), &cw, &ch);
  // The new minimum must be stored before this comparison. A window already smaller than it is
  // grown at once, and a side that is large enough keeps its size.
  if (cw < w.min_width() || ch < w.min_height()) {
    gtk_window_resize(w.gtk(), std::max(cw, w.min_width()), std::max(ch, w.min_height()));
  }
  return Answer::reply(nullptr);
}

Answer set_always_on_top(ServiceHost&, Window& w, const json& args) {
  auto on = args.find("onTop");
  if (on == args.end() || !on->is_boolean()) return Answer::refuse("onTop must be a boolean");
  // This is a request to the window manager, which may ignore it.
  gtk_window_set_keep_above(w.gtk(), on->get<bool>());
  return Answer::reply(nullptr);
}

Answer inner_size(ServiceHost&, Window& w, const json&) {
  int cw, ch, scale = scale_of(w);
  gtk_window_get_size(w.gtk(), &cw, &ch);
  // GTK measures in logical pixels: 800 by 600 at scale factor 2 is answered as 1600 by 1200. A
  // page must divide by the scale factor before passing these numbers to set_size.
  return Answer::reply({{"width", cw * scale}, {"height", ch * scale}});
}

// The rectangle includes the window manager's frame, unlike inner_size. A window not yet realized
// has no GdkWindow and so no frame, which the callers turn into a refusal.
std::optional<GdkRectangle> frame_of(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk()));
  if (!gdk) return std::nullopt;
  GdkRectangle r;
  gdk_window_get_frame_extents(gdk, &r);
  return r;
}

Answer outer_position(ServiceHost&, Window& w, const json&) {
  auto r = frame_of(w);
  if (!r) return Answer::refuse("window is not shown");
  int scale = scale_of(w);
  return Answer::reply({{"x", r->x * scale}, {"y", r->y * scale}});
}

Answer outer_size(ServiceHost&, Window& w, const json&) {
  auto r = frame_of(w);
  if (!r) return Answer::refuse("window is not shown");
  int scale = scale_of(w);
  return Answer::reply({{"width", r->width * scale}, {"height", r->height * scale}});
}

Answer scale_factor(ServiceHost&, Window& w, const json&) { return Answer::reply(scale_of(w)); }

Answer start_dragging(ServiceHost&, Window& w, const json&) {
  // A press already released would leave the window manager moving the
  // window with the bare pointer until the next click.
  if (!primary_button_held(GTK_WIDGET(w.gtk()))) return Answer::reply(nullptr);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.gtk()));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  // Root coordinates, as the move drag expects them. No press event is at hand in a service call,
  // so the position is read from the pointer and the time is GDK_CURRENT_TIME.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(w.gtk(), 1, x, y, GDK_CURRENT_TIME);
  return Answer::reply(nullptr);
}

using Run = Answer (*)(ServiceHost&, Window&, const json&);

struct Entry {
  Service service;
  bool on_target;  // runs on the window the call names, not on the caller
  Run run;
};

// A new service needs a row here and a larger array size. Too many rows do not compile, but a size
// larger than the number of rows leaves entries whose `run` is null.
const std::array<Entry, 17> kServices{{
    {Service::window_create, false, create_window},
    {Service::window_list, false, list_windows},
    {Service::app_version, false, app_version},
    {Service::opener_open_url, false, open_url},
    {Service::process_restart, false, restart},
    {Service::window_set_focus, true, set_focus},
    {Service::window_close, true, close},
    {Service::window_minimize, true, minimize},
    {Service::window_set_title, true, set_title},
    {Service::window_set_size, true, set_size},
    {Service::window_set_min_size, true, set_min_size},
    {Service::window_set_always_on_top, true, set_always_on_top},
    {Service::window_inner_size, true, inner_size},
    {Service::window_outer_position, true, outer_position},
    {Service::window_outer_size, true, outer_size},
    {Service::window_scale_factor, true, scale_factor},
    {Service::window_start_dragging, true, start_dragging},
}};

// An absent or null label means the caller itself. A label of another type gives null, so the call
// is refused as "window not found" and does not fall back to the caller.
Window* target(ServiceHost& host, Window& caller, const json& args) {
  auto it = args.find("label");
  if (it == args.end() || it->is_null()) return &caller;
  if (!it->is_string()) return nullptr;
  return host.window(it->get<std::string>());
}

}  // namespace

Answer run_service(ServiceHost& host, Window& caller, Service s, const json& args) {
  auto entry = std::find_if(kServices.begin(), kServices.end(), [s](const Entry& e) { return e.service == s; });
  if (entry == kServices.end()) return Answer::refuse("service not available");
  // Services of the application ignore "label" as a target; window.create reads it as the new
  // window's own label.
  if (!entry->on_target) return entry->run(host, caller, args);
  Window* w = target(host, caller, args);
  if (!w) return Answer::refuse("window not found");
  return entry->run(host, *w, args);
}

}  // namespace velatrix::shell::gtk
