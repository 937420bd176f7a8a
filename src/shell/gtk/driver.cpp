/*
 * Reads newline-ended JSON requests in a main-loop watch, acts on the windows they name and writes
 * results back as single JSON lines. The watch gathers bytes in pending_ until a whole line can go
 * to handle. Requests that need the page run asynchronously and answer from a callback, so an
 * answer is matched to its request by the echoed id, not by order. prepare and watch connect
 * signal handlers that send events through the same channel. Without VELATRIX_TEST_BUILD the
 * methods are stubs and no driver is created.
 */
#include "shell/gtk/driver.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "shell/gtk/page_scripts.h"

namespace velatrix::shell::gtk {

using nlohmann::json;

#ifdef VELATRIX_TEST_BUILD

std::unique_ptr<Driver> Driver::from_environment(DriverHost& host) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  const char* fd_text = std::getenv("VELATRIX_TEST_DRIVER_FD");
  if (!fd_text) return nullptr;
  auto driver = std::make_unique<Driver>(host, std::atoi(fd_text));
  GIOChannel* ch = g_io_channel_unix_new(driver->fd_);
  // The watch gets the bare pointer, which stays the same when ownership moves to the caller.
  // Nothing here removes the watch, so the driver must live as long as the main loop runs.
  g_io_add_watch(
      ch, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](GIOChannel*, GIOCondition cond, gpointer data) -> gboolean {
        auto* d = static_cast<Driver*>(data);
        char buf[65536];
        // When data and a hang-up arrive together the data is read first; a hang-up or error alone
        // counts as a read of 0 bytes and ends the program below.
        ssize_t n = (cond & G_IO_IN) ? read(d->fd_, buf, sizeof buf) : 0;
        if (n <= 0) _exit(0);  // the test is gone: so is the program under test
        d->pending_.append(buf, static_cast<size_t>(n));
        size_t nl;
        // One read may bring several lines or only part of one. With "ab\ncd" pending, nl is 2:
        // "ab" is handled, three bytes are erased and "cd" waits for the next read.
        while ((nl = d->pending_.find('\n')) != std::string::npos) {
          std::string line = d->pending_.substr(0, nl);
          d->pending_.erase(0, nl + 1);
          d->handle(line);
        }
        return G_SOURCE_CONTINUE;
      },
      driver.get());
  // The watch holds its own reference to the channel, so the channel outlives this one.
  g_io_channel_unref(ch);
  return driver;
}

// Line breaks inside strings are escaped by dump, so the added newline is the only one and marks
// the end of the message. Bytes that are not UTF-8 are replaced, where the default handler would
// throw.
void Driver::send(const json& message) {
  std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  size_t off = 0;
  // A write may take only part of the line: if 60 of 100 bytes go out, the next round starts at
  // offset 60.
  while (off < line.size()) {
    ssize_t n = write(fd_, line.data() + off, line.size() - off);
    if (n <= 0) _exit(0);
    off += static_cast<size_t>(n);
  }
}

void Driver::send_event(const json& event) { send(event); }

namespace {

using Tagged = std::pair<Driver*, std::string>;

// GObject calls this when the connection ends, by disconnection or with the object it was made on,
// so a Tagged lives exactly as long as its handler can be called.
void drop_tagged(gpointer p, GClosure*) { delete static_cast<Tagged*>(p); }

// The message is expected to be a number as text; atof turns text without a leading number into 0.
gboolean on_first_frame(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* b = static_cast<Tagged*>(data);
  g_autofree char* text = jsc_value_to_string(value);
  b->first->send_event({{"event", "first-frame"}, {"label", b->second}, {"epoch_ms", std::atof(text)}});
  // The page's postMessage returned a promise that waits for a reply, and null settles it.
  // Returning TRUE then stops other handlers of the signal.
  JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, nothing);
  g_object_unref(nothing);
  return TRUE;
}

// WebKit reports the finished stage after a failed load too, so this event alone does not prove
// that the page loaded.
void on_load_changed(WebKitWebView*, WebKitLoadEvent e, gpointer data) {
  auto* b = static_cast<Tagged*>(data);
  if (e == WEBKIT_LOAD_FINISHED) b->first->send_event({{"event", "load-finished"}, {"label", b->second}});
}

}  // namespace

// The handler is connected before the name is registered, so no message can arrive unheard. The
// signal's detail has to equal the registered name. Call this before the page loads, as the script
// runs at document start.
void Driver::prepare(WebKitUserContentManager* ucm, const std::string& label) {
  g_signal_connect_data(ucm, "script-message-with-reply-received::velatrixTest", G_CALLBACK(on_first_frame),
                        new Tagged(this, label), drop_tagged, static_cast<GConnectFlags>(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "velatrixTest", nullptr);
  WebKitUserScript* s = webkit_user_script_new(kFirstFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, s);
  webkit_user_script_unref(s);
}

void Driver::watch(WebKitWebView* view, const std::string& label) {
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new Tagged(this, label), drop_tagged,
                        static_cast<GConnectFlags>(0));
}

namespace {

// Runs `body` as an async function in the view and hands its JSON value (or
// an error text) to `done`.
void run_in_page(WebKitWebView* view, const std::string& body,
                 std::function<void(const json& value, const char* error)> done) {
  // The call returns before the page has answered, so `done` moves to the heap. The callback takes
  // it back into a unique_ptr, which frees it on each of its return paths.
  auto* job = new std::function<void(const json&, const char*)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::function<void(const json&, const char*)>> job(
            static_cast<std::function<void(const json&, const char*)>*>(data));
        GError* err = nullptr;
        // The result is null when the script could not be run or threw; the error's message then
        // goes to `done` with a null value.
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!v) {
          (*job)(json(), err ? err->message : "failed");
          g_clear_error(&err);
          return;
        }
        g_autofree char* text = jsc_value_to_json(v, 0);
        g_object_unref(v);
        // A missing text becomes JSON null and still counts as a value, not an error. The last
        // argument makes the parser return a discarded value instead of throwing inside a C
        // callback.
        json value = text ? json::parse(text, nullptr, false) : json();
        // A text with a lone surrogate is not JSON the reader takes; a
        // discarded value would be written as an invalid line.
        if (value.is_discarded()) {
          (*job)(json(), "the result is not representable as JSON");
          return;
        }
        (*job)(value, nullptr);
      },
      job);
}

GdkDevice* pointer_of(GtkWidget* widget) {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
}

GdkDevice* keyboard_of(GtkWidget* widget) {
  return gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
}

// A press and a release of button 1 at (x, y) of the view, as the window
// system would deliver them: the page sees trusted events. Without `press`
// only the pointer's move there (a hover).
void click_at(WebKitWebView* view, double x, double y, bool press = true) {
  GtkWidget* widget = GTK_WIDGET(view);
  GdkWindow* window = gtk_widget_get_window(widget);
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // A widget without its own GdkWindow shares its parent's, where coordinates start at the
  // parent's corner. For a view allocated at (0, 40), the page's point (10, 20) becomes (10, 60).
  if (!gtk_widget_get_has_window(widget)) {
    x += a.x;
    y += a.y;
  }
  // Events also carry screen coordinates: with the window's origin at (100, 50), the point (10,
  // 60) is (110, 110) on the screen.
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  guint32 time = gtk_get_current_event_time();
  auto send = [&](GdkEventType type) {
    GdkEvent* e = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      // gdk_event_free drops the event's reference to its window, so the event must be given one
      // of its own.
      e->motion.window = GDK_WINDOW(g_object_ref(window));
      e->motion.time = time;
      e->motion.x = x;
      e->motion.y = y;
      e->motion.x_root = ox + x;
      e->motion.y_root = oy + y;
      e->motion.state = 0;
    } else {
      e->button.window = GDK_WINDOW(g_object_ref(window));
      e->button.time = time;
      e->button.x = x;
      e->button.y = y;
      e->button.x_root = ox + x;
      e->button.y_root = oy + y;
      e->button.button = 1;
      // The state describes the buttons as they were just before the event: none for the press,
      // button 1 held for the release.
      e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    // A hand-made event has no device, and GDK expects one on pointer events.
    gdk_event_set_device(e, pointer_of(widget));
    gtk_widget_event(widget, e);
    gdk_event_free(e);
  };
  // The window system reports a move only when the pointer moved: a press where the pointer
  // already rests comes alone, as a trader's hand resting on a cell gives it.
  auto* last = static_cast<std::pair<double, double>*>(g_object_get_data(G_OBJECT(view), "velatrix-driver-pointer"));
  // The last position is kept on the view and freed with it or when replaced. The first call for a
  // view finds none and sends a move. Two clicks at (50, 60) give move, press, release, then only
  // press, release; a click after a hover at the same point also sends no second move.
  if (!last || last->first != x || last->second != y) {
    send(GDK_MOTION_NOTIFY);
    g_object_set_data_full(G_OBJECT(view), "velatrix-driver-pointer", new std::pair<double, double>(x, y),
                           [](gpointer at) { delete static_cast<std::pair<double, double>*>(at); });
  }
  if (!press) return;
  send(GDK_BUTTON_PRESS);
  send(GDK_BUTTON_RELEASE);
}

// A press and a release of each character's key, sent to the focused view.
void type_into(WebKitWebView* view, const std::string& text) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  gtk_widget_grab_focus(widget);
  // Key events are addressed to the toplevel's window and GTK passes them to its focused widget,
  // which is why the view grabs the focus first.
  GdkWindow* window = gtk_widget_get_window(toplevel);
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
  g_autofree gunichar* chars = g_utf8_to_ucs4_fast(text.c_str(), -1, nullptr);
  for (gunichar* c = chars; c && *c; ++c) {
    guint keyval = gdk_unicode_to_keyval(*c);
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    guint16 code = 0;
    guint state = 0;
    // The first key that yields the character is used, and level 1 is its shifted level: on a US
    // layout "A" is level 1 of the key for "a", so Shift is set. If the layout has no such key the
    // code stays 0, while keyval and string still name the character.
    if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &n) && n > 0) {
      code = static_cast<guint16>(keys[0].keycode);
      if (keys[0].level == 1) state = GDK_SHIFT_MASK;
    }
    g_free(keys);
    // g_unichar_to_utf8 writes at most 6 bytes and no terminator; the zeroed buffer supplies it.
    char utf8[8] = {};
    g_unichar_to_utf8(*c, utf8);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->key.window = GDK_WINDOW(g_object_ref(window));
      e->key.time = gtk_get_current_event_time();
      e->key.keyval = keyval;
      e->key.hardware_keycode = code;
      e->key.state = state;
      // The event owns its string and gdk_event_free releases it, so press and release each get a
      // copy.
      e->key.string = g_strdup(utf8);
      e->key.length = static_cast<gint>(strlen(utf8));
      gdk_event_set_device(e, keyboard_of(widget));
      gtk_main_do_event(e);
      gdk_event_free(e);
    }
  }
}

}  // namespace

// A line that is not a JSON object is dropped without an answer. The checks run in order: "labels"
// needs no window, the page operations need a view, and the rest need a GtkWindow. An unknown
// operation on a missing window is therefore answered with "no window".
void Driver::handle(const std::string& line) {
  json req = json::parse(line, nullptr, false);
  if (!req.is_object()) return;
  json id = req.value("id", json());
  std::string op = req.value("op", "");
  std::string label = req.value("label", "main");

  if (op == "labels") {
    send({{"id", id}, {"value", host_.window_labels()}});
    return;
  }
  WebKitWebView* view = host_.view_of(label);
  // The id is captured by value because run_in_page may call this after handle has returned.
  auto reply = [this, id](const json& value, const char* error) {
    if (error)
      send({{"id", id}, {"error", error}});
    else
      send({{"id", id}, {"value", value}});
  };
  if (op == "eval" || op == "click" || op == "hover" || op == "type" || op == "snapshot") {
    if (!view) {
      send({{"id", id}, {"error", "no window " + label}});
      return;
    }
  }
  if (op == "eval") {
    // The script is the body of an async function: it may await, and it must use return to hand
    // back a value.
    run_in_page(view, req.value("script", ""), reply);
    return;
  }
  // The selector is written as a JSON string, which is also a quoted script literal, so quotes
  // inside it stay part of it. An element at left 20, top 10, sized 100 by 30, gives the centre
  // (70, 25).
  if (op == "click" || op == "hover" || op == "type") {
    // Finds the element, focuses it for typing, and reports its centre in
    // the view's coordinates (CSS pixels at zoom 1 are the widget's).
    std::string find = "const el = document.querySelector(" + json(req.value("selector", "")).dump() +
                       ");\n"
                       "if (!el) return null;\n" +
                       std::string(op == "type" ? "el.focus();\n" : "") +
                       "const r = el.getBoundingClientRect();\n"
                       "return { x: r.left + r.width / 2, y: r.top + r.height / 2 };";
    std::string text = req.value("text", "");
    run_in_page(view, find, [this, id, op, label, text](const json& at, const char* error) {
      // The script returns null when nothing matches, so a result that is not an object means
      // there is no element to act on.
      if (error || !at.is_object()) {
        send({{"id", id}, {"error", error ? error : "no element matches the selector"}});
        return;
      }
      // The window may have gone while the page answered.
      WebKitWebView* view = host_.view_of(label);
      if (!view) {
        send({{"id", id}, {"error", "no window " + label}});
        return;
      }
      if (op == "click" || op == "hover")
        click_at(view, at["x"].get<double>(), at["y"].get<double>(), op == "click");
      else
        type_into(view, text);
      // Sent after the events have been delivered, so the test can look for their effect once it
      // has this answer.
      send({{"id", id}, {"value", at}});
    });
    return;
  }
  if (op == "snapshot") {
    // The snapshot completes later, so the driver, the id and the target path travel with it in a
    // heap pair that the callback frees.
    auto* job = new std::pair<Driver*, json>(this, {{"id", id}, {"path", req.value("path", "")}});
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
          std::unique_ptr<std::pair<Driver*, json>> job(static_cast<std::pair<Driver*, json>*>(data));
          GError* err = nullptr;
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(src), res, &err);
          json id = job->second["id"];
          if (!surface) {
            job->first->send({{"id", id}, {"error", err ? err->message : "no snapshot"}});
            g_clear_error(&err);
            return;
          }
          std::string path = job->second["path"];
          cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
          // The size has to be read before the surface is destroyed. The write status is checked
          // only after that, so failure and success both release the surface.
          int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
          cairo_surface_destroy(surface);
          if (st != CAIRO_STATUS_SUCCESS) {
            job->first->send({{"id", id}, {"error", cairo_status_to_string(st)}});
            return;
          }
          job->first->send({{"id", id}, {"value", {{"width", width}, {"height", height}}}});
        },
        job);
    return;
  }
  GtkWindow* w = host_.gtk_window_of(label);
  if (!w) {
    send({{"id", id}, {"error", "no window " + label}});
    return;
  }
  if (op == "geometry") {
    int cw, ch;
    gtk_window_get_size(w, &cw, &ch);
    auto [mw, mh] = host_.min_size_of(label);
    // The frame's origin on the screen and the X window, for tests that drive
    // the pointer or ask the window manager.
    int x = 0, y = 0;
    // Stays 0 when the window has no GdkWindow yet or is not on X11.
    unsigned long xid = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) {
      gdk_window_get_origin(gdk, &x, &y);
      if (GDK_IS_X11_WINDOW(gdk)) xid = gdk_x11_window_get_xid(gdk);
    }
    send({{"id", id},
          {"value",
           {{"width", cw},
            {"height", ch},
            {"min_width", mw},
            {"min_height", mh},
            {"decorated", static_cast<bool>(gtk_window_get_decorated(w))},
            {"x", x},
            {"y", y},
            {"xid", xid},
            {"title", gtk_window_get_title(w) ? gtk_window_get_title(w) : ""}}}});
  } else if (op == "resize") {
    // A missing width or height counts as 1, since GTK requires sizes above zero. The answer
    // follows the request at once and does not wait for the window to take the size, so a test
    // should confirm it with "geometry".
    gtk_window_resize(w, req.value("width", 1), req.value("height", 1));
    send({{"id", id}, {"value", nullptr}});
  } else {
    send({{"id", id}, {"error", "unknown op " + op}});
  }
}

#else

// These stubs let callers build without conditions of their own, but they must allow for a null
// driver.
std::unique_ptr<Driver> Driver::from_environment(DriverHost&) { return nullptr; }
void Driver::prepare(WebKitUserContentManager*, const std::string&) {}
void Driver::watch(WebKitWebView*, const std::string&) {}
void Driver::send_event(const json&) {}
void Driver::handle(const std::string&) {}
void Driver::send(const json&) {}

#endif

}  // namespace velatrix::shell::gtk
