// The window shell on GTK 3 and WebKitGTK 4.1: one web context with one
// persistent website-data manager for every window, the application's origin
// on a custom scheme (scheme.cpp), the command bridge (bridge.cpp), the
// shell's own services (services.cpp) and the windows (window.cpp).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gobject_ptr.h"
#include "shell/gtk/driver.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/origin.h"
#include "shell/gtk/restart.h"
#include "shell/gtk/scheme.h"
#include "shell/gtk/services.h"
#include "shell/gtk/test_endpoints.h"
#include "shell/gtk/window.h"
#include "shell/permissions.h"
#include "shell/shell.h"
#include "update/updater.h"

namespace velatrix::shell {
namespace gtk {
namespace {

using nlohmann::json;

// Ties the parts together. A page's call arrives in window_call and goes to the updater's workers,
// to run_service or to the assembly's handler; answers go back through the Responder and events
// through emit. Windows are kept by label and handled on the GTK main loop, while workers reach
// pages by posting to it.
class Shell final : public App, public DriverHost, public WindowHost, public ServiceHost {
 public:
  Shell(Assembly assembly, AppContext context)
      : assembly_(std::move(assembly)), context_(std::move(context)), start_(StartUp::of_this_process()) {
    for (Component c : assembly_.components) add_component(c);
  }

  ~Shell() override = default;

  std::optional<std::string> add_component(Component c) override {
    switch (c) {
      case Component::opener: opener_ = true; break;
      case Component::updater:
        if (!updater_) {
          // An unresolved path leaves installs refused, not the program unstarted.
          updater_ =
              std::make_unique<update::Updater>(context_.manifest.updater, context_.manifest.version,
                                                std::make_unique<update::ExecutableInstaller>(start_.executable),
                                                update::Updater::https_fetch(net::StreamOptions::from_environment()));
          // Checks have a worker of their own, so none waits behind a download.
          downloads_ = std::make_unique<update::Worker>();
          checks_ = std::make_unique<update::Worker>();
        }
        break;
      case Component::process: process_ = true; break;
    }
    return std::nullopt;
  }

  const AppManifest& manifest() const override { return context_.manifest; }

  void emit(std::string_view label, std::string_view event, json payload) override {
    // Invalid UTF-8 is replaced, where dump's default would throw.
    emit_text(label, event, payload.dump(-1, ' ', false, json::error_handler_t::replace));
  }

  void emit_text(std::string_view label, std::string_view event, std::string json_text) override {
    // The text is pasted into the script as a JavaScript expression, so it must be one complete
    // JSON value. A page that has not defined the function drops the event, thanks to the `&&`.
    std::string script = "window.__velatrixShellDeliver&&window.__velatrixShellDeliver(" +
                         json(std::string(event)).dump() + "," + json_text + ")";
    // The label is looked up when the task runs, since the window may have closed by then. Both
    // strings are owned copies because the caller's views may end first.
    post_to_main([this, label = std::string(label), script = std::move(script)] {
      Window* w = window(label);
      if (!w) return;
      webkit_web_view_evaluate_javascript(w->view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  std::optional<std::string> run() {
    // Stops the updater after a failed start too, since the constructor may already have made its
    // workers.
    auto failed = run_windows();
    stop_updater();
    return failed;
  }

  // ServiceHost
  Window* window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> labels() const override {
    std::vector<std::string> out;
    for (const auto& [label, w] : windows_) out.push_back(label);
    return out;
  }
  bool has_component(Component c) const override {
    switch (c) {
      case Component::opener: return opener_;
      case Component::updater: return updater_ != nullptr;
      case Component::process: return process_;
    }
    return false;
  }

  // All three checks come before anything is created, so a refusal leaves no trace but the text in
  // `error`, which must not be null.
  bool open_window(const WindowConfig& c, std::string* error) override {
    if (!valid_label(c.label)) {
      *error = "invalid window label `" + c.label + "`";
      return false;
    }
    if (windows_.count(c.label)) {
      *error = "a window with label `" + c.label + "` already exists";
      return false;
    }
    auto url = resolve_url(c.url);
    if (!url) {
      *error = "windows open only addresses of the application";
      return false;
    }
    WindowParts parts{web_context_.get(), settings_.get(), opener_, driver_.get(), context_.manifest.window_icon_rgba};
    auto owned = std::make_unique<Window>(*this, parts, c);
    Window* w = owned.get();
    // Registered before load and show, so that whatever these set off can find the window by
    // label; `w` stays valid because the map holds the pointer, not the object.
    windows_[c.label] = std::move(owned);
    w->load(*url);
    if (c.visible) w->show(c.focus);
    return true;
  }

  // DriverHost
  WebKitWebView* view_of(const std::string& label) override {
    Window* w = window(label);
    return w ? w->view() : nullptr;
  }
  GtkWindow* gtk_window_of(const std::string& label) override {
    Window* w = window(label);
    return w ? w->gtk() : nullptr;
  }
  std::pair<int, int> min_size_of(const std::string& label) override {
    Window* w = window(label);
    return w ? std::pair{w->min_width(), w->min_height()} : std::pair{0, 0};
  }
  std::vector<std::string> window_labels() const override { return labels(); }

  // WindowHost
  void window_event(Window& w, WindowEvent::Kind kind) override {
    WindowEvent e{kind, w.label()};
    for (auto& handler : assembly_.window_event_handlers) handler(*this, e);
    if (kind == WindowEvent::Kind::resized) {
      int cw, ch;
      gtk_window_get_size(w.gtk(), &cw, &ch);
      // GTK sizes are logical: 800 × 600 at scale 2 is sent as 1600 × 1200.
      int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk()));
      emit(w.label(), event::window_resized, {{"width", cw * scale}, {"height", ch * scale}});
    }
  }

  void window_destroyed(Window& w) override {
    std::string label = w.label();
    // The entry goes before the handlers run, so they see the label as free, while `owned` keeps
    // the window alive until this returns. The caller must not touch it after that.
    auto owned = std::move(windows_[label]);
    windows_.erase(label);
    WindowEvent e{WindowEvent::Kind::destroyed, label};
    for (auto& handler : assembly_.window_event_handlers) handler(*this, e);
    if (driver_) driver_->send_event({{"event", "window-destroyed"}, {"label", label}});
    // Tested last, so a handler that opens a new window keeps the loop running.
    if (windows_.empty()) gtk_main_quit();
  }

  void window_call(Window& w, Call call) override {
    // Kept because `call` is moved away below; the copy shares the call's one answer slot.
    Responder responder = call.responder;
    std::string name = call.name;
    if (name.rfind("shell:", 0) == 0) {
      auto service = service_named(name);
      if (!service) {
        responder.refuse("Command " + name + " not found");
      } else if (!is_granted(context_.manifest, w.label(), *service)) {
        responder.refuse(name + " not allowed for window `" + w.label() + "`");
      } else {
        static const json kNoArgs = json::object();
        const json* args = std::get_if<json>(&call.payload);
        // Raw bytes and JSON that is not an object count as no arguments.
        const json& checked = args && args->is_object() ? *args : kNoArgs;
        // run_updater returns true when it has taken the call, even to refuse it; its answer may
        // then come later from a worker.
        if (!run_updater(w, *service, checked, responder)) responder.answer(run_service(*this, w, *service, checked));
      }
      return;
    }
    // If a handler answered and still returned false, this refusal is dropped, as the first answer
    // wins.
    if (!assembly_.invoke_handler || !assembly_.invoke_handler(*this, std::move(call))) {
      responder.refuse("Command " + name + " not found");
    }
  }

  // Queues the restart in two steps: the outer task, then the reply once this returns, then the
  // inner task with restart_now.
  std::optional<std::string> restart_program() override {
    if (start_.executable.empty() || ::access(start_.executable.c_str(), X_OK) != 0) {
      return std::string("cannot find the program to restart");
    }
    // After the reply (queued behind this task): the calling web view goes
    // with the others.
    post_to_main([this] { post_to_main([this] { restart_now(); }); });
    return std::nullopt;
  }

 private:
  // The order matters: GTK first, then the web context and driver that open_window hands to
  // windows, then the manifest's windows, so setup finds them in place. The first failure ends the
  // start with its text.
  std::optional<std::string> run_windows() {
    if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display");
    setup_web_context();
    driver_ = Driver::from_environment(*this);
    for (const auto& config : context_.manifest.windows) {
      std::string error;
      if (!open_window(config, &error)) return "creating window " + config.label + ": " + error;
    }
    if (assembly_.setup) {
      if (auto err = assembly_.setup(*this)) return "setup failed: " + *err;
    }
    ready_ = true;
    if (driver_) driver_->send_event({{"event", "ready"}});
    if (!windows_.empty()) gtk_main();
    return std::nullopt;
  }

  void restart_now() {
    // Collected first, because window_destroyed erases from windows_ and would break the
    // iteration. It also calls gtk_main_quit at the last window, but the loop returns after this
    // task, so the steps below still run.
    std::vector<GtkWidget*> all;
    for (const auto& [label, w] : windows_) all.push_back(GTK_WIDGET(w->gtk()));
    for (GtkWidget* g : all) gtk_widget_destroy(g);
    // The web processes write their storage as they end with the context.
    settings_.reset();
    web_context_.reset();
    // Allows ten seconds; the callback keeps GLib's sources running meanwhile, and FALSE makes it
    // return when nothing is pending.
    wait_for_children(std::chrono::seconds(10), [] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    });
    if (auto error = spawn(start_)) std::fprintf(stderr, "velatrix: %s\n", error->c_str());
    gtk_main_quit();
  }

  // Nothing of the updater may still run (a transfer in curl and OpenSSL)
  // when the process's exit handlers do: a running fetch ends within a
  // second, and both workers are joined.
  void stop_updater() {
    if (!updater_) return;
    // stop comes first so that a running fetch ends early and joining the workers does not wait
    // for a whole download. updater_ itself stays, as jobs hold a reference to it.
    updater_->stop();
    downloads_.reset();
    checks_.reset();
  }

  // The updater's services run on its workers; each answers when its work
  // is done, after its progress events. Whatever a job throws becomes its
  // refusal. A release only drops a held offer: it answers at once.
  bool run_updater(Window& w, Service s, const json& args, const Responder& responder) {
    // Takes these five services; false sends the rest back to window_call for run_service.
    switch (s) {
      case Service::updater_check:
      case Service::updater_download:
      case Service::updater_install:
      case Service::updater_download_and_install:
      case Service::resources_close: break;
      default: return false;
    }
    if (!updater_) {
      responder.refuse("the updater is not available");
      return true;
    }
    update::Updater& u = *updater_;
    if (s == Service::resources_close) {
      responder.answer(update::guarded([&] { return u.release(args); }));
      return true;
    }
    update::Worker& worker = s == Service::updater_check ? *checks_ : *downloads_;
    // The job may run after window_call has returned, so it copies the arguments and the label;
    // the window may be closed by then.
    worker.post([this, &u, s, args, label = w.label(), responder] {
      auto progress = [this, &label](json e) { emit(label, event::updater_download, std::move(e)); };
      responder.answer(update::guarded([&] {
        switch (s) {
          case Service::updater_check: return u.check();
          case Service::updater_download: return u.download(args, progress);
          case Service::updater_install: return u.install(args);
          // What is left is download_and_install, as the first switch and the release branch took
          // out the others.
          default: return u.download_and_install(args, progress);
        }
      }));
    });
    return true;
  }

  void setup_web_context() {
    std::string app_dir = context_.manifest.identifier;
    // With the usual XDG defaults this is ~/.local/share, then the identifier, then webdata, so
    // changing the identifier starts with empty storage.
    g_autofree char* data = g_build_filename(g_get_user_data_dir(), app_dir.c_str(), "webdata", nullptr);
    g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), app_dir.c_str(), "webcache", nullptr);
    platform::GObjectPtr<WebKitWebsiteDataManager> manager(
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr));
    web_context_.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
    webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    trust_test_ca_for_loopback(web_context_.get());
    // Registered before any window exists, since their first load already uses the scheme.
    register_app_scheme(web_context_.get(), context_);

    settings_.reset(webkit_settings_new());
    WebKitSettings* s = settings_.get();
    webkit_settings_set_enable_developer_extras(s, FALSE);
    // The windows draw text grids and one small chart: painting them in the web process's own memory
    // takes less processor and memory per window than a GL compositor, which without a GPU runs in software.
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(s, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
  }

  Assembly assembly_;
  AppContext context_;
  platform::GObjectPtr<WebKitWebContext> web_context_;
  platform::GObjectPtr<WebKitSettings> settings_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  StartUp start_;
  std::unique_ptr<update::Updater> updater_;
  std::unique_ptr<update::Worker> downloads_, checks_;
  bool opener_ = false, process_ = false, ready_ = false;
  std::unique_ptr<Driver> driver_;
};

}  // namespace
}  // namespace gtk

// Returns nothing after a normal end, or the text of a failed start. Posted tasks hold the raw
// shell pointer, so the shell must not be deleted here.
std::optional<std::string> run_app(Assembly assembly, AppContext context) {
  // The shell lives until the process exits; windows and web views refer to it.
  auto* shell = new gtk::Shell(std::move(assembly), std::move(context));
  return shell->run();
}

}  // namespace velatrix::shell
