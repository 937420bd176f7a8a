#include "shell/gtk/window.h"

#include <algorithm>
#include <utility>

#include "shell/gtk/bridge.h"
#include "shell/gtk/driver.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/resize_edges.h"
#include "shell/gtk/test_endpoints.h"

namespace velatrix::shell::gtk {

namespace {

void set_icon(GtkWindow* gtk, std::span<const std::uint8_t> rgba) {
  if (rgba.size() != std::size_t{32} * 32 * 4) return;
  platform::GObjectPtr<GdkPixbuf> icon(
      gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr));
  gtk_window_set_icon(gtk, icon.get());
}

}  // namespace

Window::Window(WindowHost& host, const WindowParts& parts, const WindowConfig& c) : host_(host), label_(c.label) {
  gtk_ = platform::take_ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* g = gtk_.get();
  gtk_window_set_title(g, c.title.c_str());
  gtk_window_set_default_size(g, c.width, c.height);
  gtk_window_set_resizable(g, c.resizable);
  gtk_window_set_decorated(g, c.decorations);
  gtk_window_set_keep_above(g, c.always_on_top);
  gtk_window_set_focus_on_map(g, c.focus);
  if (c.center) gtk_window_set_position(g, GTK_WIN_POS_CENTER);
  if (c.x && c.y) gtk_window_move(g, *c.x, *c.y);
  set_icon(g, parts.icon_rgba);
  set_min_size(c.min_width.value_or(0), c.min_height.value_or(0));

  ucm_.reset(webkit_user_content_manager_new());
  g_signal_connect(ucm_.get(), "script-message-with-reply-received::velatrix", G_CALLBACK(on_message), this);
  install_bridge(ucm_.get(), label_, parts.with_opener);
  if (std::string endpoints = endpoints_script(); !endpoints.empty()) add_page_script(ucm_.get(), endpoints.c_str());
  if (parts.driver) parts.driver->prepare(ucm_.get(), label_);

  view_ = platform::take_ref(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.web_context, "user-content-manager",
                                   ucm_.get(), "settings", parts.settings, nullptr)));
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(on_create), this);
  if (parts.driver) parts.driver->watch(view_.get(), label_);
  add_with_resize_edges(g, GTK_WIDGET(view_.get()));

  g_signal_connect(g, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(g, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(g, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(g, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(g, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

Window::~Window() {
  g_signal_handlers_disconnect_by_data(gtk_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(ucm_.get(), this);
}

void Window::load(const std::string& url) { webkit_web_view_load_uri(view_.get(), url.c_str()); }

void Window::show(bool focus) {
  gtk_widget_show_all(GTK_WIDGET(gtk_.get()));
  if (focus) gtk_window_present(gtk_.get());
}

void Window::set_min_size(int width, int height) {
  min_width_ = std::max(0, width);
  min_height_ = std::max(0, height);
  GdkGeometry hints{};
  hints.min_width = min_width_;
  hints.min_height = min_height_;
  gtk_window_set_geometry_hints(gtk_.get(), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (!may_navigate_to(webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: webkit_policy_decision_ignore(decision); return TRUE;
    default: return FALSE;
  }
}

// window.open never creates a view.
GtkWidget* Window::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean Window::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* w = static_cast<Window*>(data);
  guarded("a call from a page", [&] {
    auto call = read_call(w->view(), w->label_, value, reply);
    if (!call) return;
    Responder responder = call->responder;
    try {
      w->host_.window_call(*w, std::move(*call));
    } catch (...) {
      // Answers only when nothing has yet.
      responder.refuse("the call failed");
      throw;
    }
  });
  return TRUE;
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  guarded("a close request", [w] { w->host_.window_event(*w, WindowEvent::Kind::close_requested); });
  return FALSE;
}

void Window::on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  guarded("a window's end", [w] { w->host_.window_destroyed(*w); });
}

gboolean Window::on_configure(GtkWidget* widget, GdkEventConfigure* e, gpointer data) {
  guarded("a window's move or resize", [&] { static_cast<Window*>(data)->configured(widget, e); });
  return FALSE;
}

void Window::configured(GtkWidget* widget, GdkEventConfigure* e) {
  Window* w = this;
  int cw, ch;
  gtk_window_get_size(GTK_WINDOW(widget), &cw, &ch);
  if (cw != w->last_width_ || ch != w->last_height_) {
    w->last_width_ = cw;
    w->last_height_ = ch;
    w->host_.window_event(*w, WindowEvent::Kind::resized);
  }
  if (e->x != w->last_x_ || e->y != w->last_y_) {
    w->last_x_ = e->x;
    w->last_y_ = e->y;
    w->host_.window_event(*w, WindowEvent::Kind::moved);
  }
}

gboolean Window::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  guarded("a focus change", [w] { w->host_.window_event(*w, WindowEvent::Kind::focused); });
  return FALSE;
}

gboolean Window::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  guarded("a focus change", [w] { w->host_.window_event(*w, WindowEvent::Kind::unfocused); });
  return FALSE;
}

}  // namespace velatrix::shell::gtk
