#pragma once
// One application window: a GTK toplevel holding one web view with the
// bridge. The window's signal handlers go with it: its destructor
// disconnects every one it connected, so none can run on a freed window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gobject_ptr.h"
#include "shell/call.h"
#include "shell/context.h"
#include "shell/shell.h"

namespace velatrix::shell::gtk {

class Driver;
class Window;

// What a window tells its owner. Runs on the main loop.
class WindowHost {
 public:
  virtual void window_event(Window& w, WindowEvent::Kind kind) = 0;
  // The toplevel is being destroyed; the owner drops the window here.
  virtual void window_destroyed(Window& w) = 0;
  // A call from the window's page.
  virtual void window_call(Window& w, Call call) = 0;

 protected:
  ~WindowHost() = default;
};

// What every window of the application is built from.
struct WindowParts {
  WebKitWebContext* web_context = nullptr;
  WebKitSettings* settings = nullptr;
  bool with_opener = false;
  Driver* driver = nullptr;                 // test builds' driver, or none
  std::span<const std::uint8_t> icon_rgba;  // 32 × 32 RGBA, or empty
};

class Window {
 public:
  // Builds the window of `c` (label and address already checked); it shows
  // nothing until load() and show().
  Window(WindowHost& host, const WindowParts& parts, const WindowConfig& c);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* gtk() const { return gtk_.get(); }
  WebKitWebView* view() const { return view_.get(); }
  int min_width() const { return min_width_; }
  int min_height() const { return min_height_; }

  void load(const std::string& url);
  void show(bool focus);
  void set_min_size(int width, int height);

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* e, gpointer data);
  void configured(GtkWidget* widget, GdkEventConfigure* e);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);

  WindowHost& host_;
  std::string label_;
  platform::GObjectPtr<GtkWindow> gtk_;
  platform::GObjectPtr<WebKitUserContentManager> ucm_;
  platform::GObjectPtr<WebKitWebView> view_;
  int min_width_ = 0, min_height_ = 0;
  int last_width_ = -1, last_height_ = -1, last_x_ = INT32_MIN, last_y_ = INT32_MIN;
};

}  // namespace velatrix::shell::gtk
