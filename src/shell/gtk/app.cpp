// The window shell on GTK 3 and WebKitGTK 4.1: one web context with one
// persistent website-data manager for every window, the application's origin
// on a custom scheme, the command bridge and the shell's own services.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/assets.h"
#include "shell/gtk/driver.h"
#include "shell/gtk/page_scripts.h"
#include "shell/opener_scope.h"
#include "shell/permissions.h"
#include "shell/shell.h"

namespace velatrix::shell {
namespace gtk {
namespace {

using nlohmann::json;

constexpr const char* kScheme = "velatrix";
constexpr const char* kHost = "app";
constexpr const char* kOrigin = "velatrix://app";
constexpr const char* kHandler = "velatrix";

// Runs `fn` on the GTK main loop; callable from any thread, never waits.
void post_to_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

bool is_own_address(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  std::string_view origin(kOrigin);
  return u.substr(0, origin.size()) == origin && (u.size() == origin.size() || u[origin.size()] == '/');
}

// Frames may hold about:blank or srcdoc documents of our own making; every
// other address must be of the application's origin.
bool may_navigate_to(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return is_own_address(uri) || u == "about:blank" || u == "about:srcdoc";
}

bool valid_label(std::string_view label) {
  if (label.empty()) return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

// A window address: a path of the application's origin, or an address of it.
std::optional<std::string> resolve_url(const std::string& url) {
  if (is_own_address(url.c_str())) return url;
  auto colon = url.find(':');
  auto slash = url.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return std::nullopt;
  if (url.rfind("//", 0) == 0) return std::nullopt;
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(kOrigin) + "/" + path;
}

class Shell;

struct Window {
  Shell* shell = nullptr;
  std::string label;
  GtkWindow* gtk = nullptr;
  WebKitWebView* view = nullptr;
  int min_width = 0, min_height = 0;
  int last_width = -1, last_height = -1, last_x = INT32_MIN, last_y = INT32_MIN;
};

// Holds the page's pending reply; released on the main loop whatever thread
// drops it.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {
    g_object_ref(context);
  }
  ~PendingReply() {
    auto* r = reply;
    auto* c = context;
    post_to_main([r, c] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }
  void send(const Answer& a) {
    json wire = a.refused ? json{{"err", a.value}} : json{{"ok", a.value}};
    std::string text = wire.dump(-1, ' ', false, json::error_handler_t::replace);
    JSCValue* v = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  }
};

std::optional<int> int_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return static_cast<int>(std::lround(it->get<double>()));
}

class Shell final : public App, public DriverHost {
 public:
  Shell(Assembly assembly, AppContext context) : assembly_(std::move(assembly)), context_(std::move(context)) {
    for (Component c : assembly_.components) add_component(c);
  }

  ~Shell() override = default;

  std::optional<std::string> add_component(Component c) override {
    switch (c) {
      case Component::opener: opener_ = true; break;
      case Component::updater: updater_ = true; break;  // its services come with the updates
      case Component::process: process_ = true; break;
    }
    return std::nullopt;
  }

  const AppManifest& manifest() const override { return context_.manifest; }

  void emit(std::string_view label, std::string_view event, json payload) override {
    emit_text(label, event, payload.dump(-1, ' ', false, json::error_handler_t::replace));
  }

  void emit_text(std::string_view label, std::string_view event, std::string json_text) override {
    std::string script = "window.__velatrixShellDeliver&&window.__velatrixShellDeliver(" +
                         json(std::string(event)).dump() + "," + json_text + ")";
    post_to_main([this, label = std::string(label), script = std::move(script)] {
      auto it = windows_.find(label);
      if (it == windows_.end()) return;
      webkit_web_view_evaluate_javascript(it->second->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    });
  }

  std::optional<std::string> run() {
    if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display");
    setup_web_context();
    driver_ = Driver::from_environment(*this);
    for (const auto& config : context_.manifest.windows) {
      std::string error;
      if (!create_window(config, &error)) return "creating window " + config.label + ": " + error;
    }
    if (assembly_.setup) {
      if (auto err = assembly_.setup(*this)) return "setup failed: " + *err;
    }
    ready_ = true;
    if (driver_) driver_->send_event({{"event", "ready"}});
    if (windows_.empty()) return std::nullopt;
    gtk_main();
    return std::nullopt;
  }

  Window* window(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& [label, w] : windows_) out.push_back(label);
    return out;
  }

  // DriverHost
  WebKitWebView* view_of(const std::string& label) override {
    Window* w = window(label);
    return w ? w->view : nullptr;
  }
  GtkWindow* gtk_window_of(const std::string& label) override {
    Window* w = window(label);
    return w ? w->gtk : nullptr;
  }
  std::pair<int, int> min_size_of(const std::string& label) override {
    Window* w = window(label);
    return w ? std::pair{w->min_width, w->min_height} : std::pair{0, 0};
  }
  std::vector<std::string> window_labels() const override { return labels(); }

 private:
  void setup_web_context() {
    std::string app_dir = context_.manifest.identifier;
    g_autofree char* data = g_build_filename(g_get_user_data_dir(), app_dir.c_str(), "webdata", nullptr);
    g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), app_dir.c_str(), "webcache", nullptr);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data, "base-cache-directory", cache, nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(
        web_context_, kScheme,
        [](WebKitURISchemeRequest* req, gpointer self) { static_cast<Shell*>(self)->answer_request(req); }, this,
        nullptr);

    settings_ = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings_, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings_, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings_, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings_, FALSE);
  }

  void answer_request(WebKitURISchemeRequest* req) {
    const char* uri = webkit_uri_scheme_request_get_uri(req);
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    bool ours = parsed && g_strcmp0(g_uri_get_host(parsed), kHost) == 0;
    std::string path = parsed ? g_uri_get_path(parsed) : "";
    if (parsed) g_uri_unref(parsed);
    std::optional<Served> served;
    if (ours) served = serve_asset(context_.assets, path, context_.manifest.content_security_policy);
    if (!served) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(req, err);
      g_error_free(err);
      return;
    }
    auto* body = new std::string(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin);
    if (served->content_security_policy) {
      soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(req, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  Window* create_window(const WindowConfig& c, std::string* error) {
    if (!valid_label(c.label)) {
      *error = "invalid window label `" + c.label + "`";
      return nullptr;
    }
    if (windows_.count(c.label)) {
      *error = "a window with label `" + c.label + "` already exists";
      return nullptr;
    }
    auto url = resolve_url(c.url);
    if (!url) {
      *error = "windows open only addresses of the application";
      return nullptr;
    }

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->shell = this;
    w->label = c.label;
    w->gtk = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(w->gtk, c.title.c_str());
    gtk_window_set_default_size(w->gtk, c.width, c.height);
    gtk_window_set_resizable(w->gtk, c.resizable);
    gtk_window_set_decorated(w->gtk, c.decorations);
    gtk_window_set_keep_above(w->gtk, c.always_on_top);
    gtk_window_set_focus_on_map(w->gtk, c.focus);
    if (c.center) gtk_window_set_position(w->gtk, GTK_WIN_POS_CENTER);
    if (c.x && c.y) gtk_window_move(w->gtk, *c.x, *c.y);
    set_icon(w->gtk);
    set_min_size(w, c.min_width.value_or(0), c.min_height.value_or(0));

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    g_signal_connect(ucm, "script-message-with-reply-received::velatrix", G_CALLBACK(on_message), w);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler, nullptr);
    add_script(ucm, "{const __velatrixLabel = " + json(c.label).dump() + ";\n" + kBridgeScript + "}");
    if (opener_) add_script(ucm, kOpenerScript);
    if (driver_) driver_->prepare(ucm, w->label);

    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                           ucm, "settings", settings_, nullptr));
    g_object_unref(ucm);
    g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), w);
    g_signal_connect(w->view, "create", G_CALLBACK(on_create), w);
    if (driver_) driver_->watch(w->view, w->label);
    gtk_container_add(GTK_CONTAINER(w->gtk), GTK_WIDGET(w->view));

    g_signal_connect(w->gtk, "delete-event", G_CALLBACK(on_delete), w);
    g_signal_connect(w->gtk, "destroy", G_CALLBACK(on_destroy), w);
    g_signal_connect(w->gtk, "configure-event", G_CALLBACK(on_configure), w);
    g_signal_connect(w->gtk, "focus-in-event", G_CALLBACK(on_focus_in), w);
    g_signal_connect(w->gtk, "focus-out-event", G_CALLBACK(on_focus_out), w);

    windows_[c.label] = std::move(owned);
    webkit_web_view_load_uri(w->view, url->c_str());
    if (c.visible) {
      gtk_widget_show_all(GTK_WIDGET(w->gtk));
      if (c.focus) gtk_window_present(w->gtk);
    }
    return w;
  }

  void set_icon(GtkWindow* gtk) {
    const auto& rgba = context_.manifest.window_icon_rgba;
    if (rgba.size() != std::size_t{32} * 32 * 4) return;
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr);
    gtk_window_set_icon(gtk, icon);
    g_object_unref(icon);
  }

  static void set_min_size(Window* w, int width, int height) {
    w->min_width = std::max(0, width);
    w->min_height = std::max(0, height);
    GdkGeometry hints{};
    hints.min_width = w->min_width;
    hints.min_height = w->min_height;
    gtk_window_set_geometry_hints(w->gtk, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }

  static void add_script(WebKitUserContentManager* ucm, const std::string& source) { add_script(ucm, source.c_str()); }
  static void add_script(WebKitUserContentManager* ucm, const char* source) {
    WebKitUserScript* s = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, s);
    webkit_user_script_unref(s);
  }

  // --- web-view signals

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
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
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      default:
        return FALSE;
    }
  }

  // window.open never creates a view.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* w = static_cast<Window*>(data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Responder responder([pending](Answer a) { post_to_main([pending, a = std::move(a)] { pending->send(a); }); });
    // Only the application's own page may use the bridge.
    if (!is_own_address(webkit_web_view_get_uri(w->view)) || !jsc_value_is_string(value)) {
      responder.refuse("calls are accepted only from the application's own pages");
      return TRUE;
    }
    g_autofree char* text = jsc_value_to_string(value);
    json message = json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("name") || !message["name"].is_string()) {
      responder.refuse("malformed call");
      return TRUE;
    }
    Call call;
    call.name = message["name"].get<std::string>();
    call.window = w->label;
    call.responder = responder;
    if (auto b = message.find("bytes"); b != message.end() && b->is_string()) {
      gsize len = 0;
      std::string b64 = b->get<std::string>();
      guchar* raw = g_base64_decode(b64.c_str(), &len);
      call.payload = RawBytes{std::vector<std::uint8_t>(raw, raw + len)};
      g_free(raw);
    } else if (auto a = message.find("args"); a != message.end()) {
      call.payload = std::move(*a);
    }
    w->shell->dispatch(*w, std::move(call));
    return TRUE;
  }

  void dispatch(Window& w, Call call) {
    Responder responder = call.responder;
    std::string name = call.name;
    if (name.rfind("shell:", 0) == 0) {
      auto service = service_named(name);
      if (!service) {
        responder.refuse("Command " + name + " not found");
      } else if (!is_granted(context_.manifest, w.label, *service)) {
        responder.refuse(name + " not allowed for window `" + w.label + "`");
      } else {
        const json* args = std::get_if<json>(&call.payload);
        responder.answer(run_service(w, *service, args && args->is_object() ? *args : json::object()));
      }
      return;
    }
    if (!assembly_.invoke_handler || !assembly_.invoke_handler(*this, std::move(call))) {
      responder.refuse("Command " + name + " not found");
    }
  }

  // --- the shell's own services

  Window* target(Window& caller, const json& args) {
    auto it = args.find("label");
    if (it == args.end() || it->is_null()) return &caller;
    if (!it->is_string()) return nullptr;
    return window(it->get<std::string>());
  }

  Answer run_service(Window& caller, Service s, const json& args) {
    if (s == Service::window_create) return create_from_page(caller, args);
    if (s == Service::window_list) return Answer::reply(labels());
    if (s == Service::app_version) return Answer::reply(context_.manifest.version);
    if (s == Service::opener_open_url) return open_url(args);
    if (s == Service::process_restart) return restart();

    Window* w = target(caller, args);
    if (!w) return Answer::refuse("window not found");
    GtkWindow* g = w->gtk;
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(g));
    switch (s) {
      case Service::window_set_focus:
        gtk_window_present(g);
        return Answer::reply(nullptr);
      case Service::window_close:
        gtk_window_close(g);
        return Answer::reply(nullptr);
      case Service::window_minimize:
        gtk_window_iconify(g);
        return Answer::reply(nullptr);
      case Service::window_set_title: {
        auto t = args.find("title");
        if (t == args.end() || !t->is_string()) return Answer::refuse("title must be a text");
        gtk_window_set_title(g, t->get<std::string>().c_str());
        return Answer::reply(nullptr);
      }
      case Service::window_set_size: {
        auto width = int_arg(args, "width"), height = int_arg(args, "height");
        if (!width || !height || *width <= 0 || *height <= 0) return Answer::refuse("width and height must be positive numbers");
        gtk_window_resize(g, std::max(*width, w->min_width), std::max(*height, w->min_height));
        return Answer::reply(nullptr);
      }
      case Service::window_set_min_size: {
        auto width = int_arg(args, "width"), height = int_arg(args, "height");
        set_min_size(w, width.value_or(0), height.value_or(0));
        int cw, ch;
        gtk_window_get_size(g, &cw, &ch);
        if (cw < w->min_width || ch < w->min_height) {
          gtk_window_resize(g, std::max(cw, w->min_width), std::max(ch, w->min_height));
        }
        return Answer::reply(nullptr);
      }
      case Service::window_set_always_on_top: {
        auto on = args.find("onTop");
        if (on == args.end() || !on->is_boolean()) return Answer::refuse("onTop must be a boolean");
        gtk_window_set_keep_above(g, on->get<bool>());
        return Answer::reply(nullptr);
      }
      case Service::window_inner_size: {
        int cw, ch;
        gtk_window_get_size(g, &cw, &ch);
        return Answer::reply({{"width", cw * scale}, {"height", ch * scale}});
      }
      case Service::window_outer_position:
      case Service::window_outer_size: {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g));
        if (!gdk) return Answer::refuse("window is not shown");
        GdkRectangle r;
        gdk_window_get_frame_extents(gdk, &r);
        if (s == Service::window_outer_position) return Answer::reply({{"x", r.x * scale}, {"y", r.y * scale}});
        return Answer::reply({{"width", r.width * scale}, {"height", r.height * scale}});
      }
      case Service::window_scale_factor:
        return Answer::reply(scale);
      case Service::window_start_dragging: {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(g));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(g, 1, x, y, GDK_CURRENT_TIME);
        return Answer::reply(nullptr);
      }
      default:
        return Answer::refuse("service not available");
    }
  }

  Answer create_from_page(Window& caller, const json& args) {
    WindowConfig c;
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
    c.title = text("title").value_or(context_.manifest.product_name);
    c.width = int_arg(args, "width").value_or(800);
    c.height = int_arg(args, "height").value_or(600);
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
    if (!create_window(c, &error)) {
      emit(caller.label, event::window_create_failed, {{"label", c.label}, {"error", error}});
      return Answer::refuse(error);
    }
    return Answer::reply(nullptr);
  }

  Answer open_url(const json& args) {
    if (!opener_) return Answer::refuse("the opener is not available");
    auto it = args.find("url");
    if (it == args.end() || !it->is_string()) return Answer::refuse("url must be a text");
    std::string url = it->get<std::string>();
    if (!opener_allows(context_.manifest.opener, url)) return Answer::refuse("address not allowed by the opener's scope");
    GError* err = nullptr;
    // The system's default handler; no shell is involved.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
      std::string msg = err ? err->message : "could not open the address";
      g_clear_error(&err);
      return Answer::refuse(msg);
    }
    return Answer::reply(nullptr);
  }

  Answer restart() {
    if (!process_) return Answer::refuse("restart is not available");
    g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (!exe) return Answer::refuse("cannot find the program to restart");
    char* argv[] = {exe, nullptr};
    // A test build's driver channel belongs to this process only.
    char** env = g_environ_unsetenv(g_get_environ(), "VELATRIX_TEST_DRIVER_FD");
    GError* err = nullptr;
    bool spawned = g_spawn_async(nullptr, argv, env, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &err);
    g_strfreev(env);
    if (!spawned) {
      std::string msg = err->message;
      g_clear_error(&err);
      return Answer::refuse(msg);
    }
    std::exit(0);  // NOLINT(concurrency-mt-unsafe): the new process has taken over
  }

  // --- window signals

  void window_event(WindowEvent::Kind kind, const std::string& label) {
    WindowEvent e{kind, label};
    for (auto& handler : assembly_.window_event_handlers) handler(*this, e);
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->window_event(WindowEvent::Kind::close_requested, w->label);
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    Shell* shell = w->shell;
    std::string label = w->label;
    auto owned = std::move(shell->windows_[label]);
    shell->windows_.erase(label);
    shell->window_event(WindowEvent::Kind::destroyed, label);
    if (shell->driver_) shell->driver_->send_event({{"event", "window-destroyed"}, {"label", label}});
    if (shell->windows_.empty()) gtk_main_quit();
  }

  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* e, gpointer data) {
    auto* w = static_cast<Window*>(data);
    int cw, ch;
    gtk_window_get_size(GTK_WINDOW(widget), &cw, &ch);
    if (cw != w->last_width || ch != w->last_height) {
      w->last_width = cw;
      w->last_height = ch;
      int scale = gtk_widget_get_scale_factor(widget);
      w->shell->window_event(WindowEvent::Kind::resized, w->label);
      w->shell->emit(w->label, event::window_resized, {{"width", cw * scale}, {"height", ch * scale}});
    }
    if (e->x != w->last_x || e->y != w->last_y) {
      w->last_x = e->x;
      w->last_y = e->y;
      w->shell->window_event(WindowEvent::Kind::moved, w->label);
    }
    return FALSE;
  }

  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->window_event(WindowEvent::Kind::focused, w->label);
    return FALSE;
  }

  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    w->shell->window_event(WindowEvent::Kind::unfocused, w->label);
    return FALSE;
  }

  Assembly assembly_;
  AppContext context_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  bool opener_ = false, updater_ = false, process_ = false, ready_ = false;
  std::unique_ptr<Driver> driver_;

};

}  // namespace
}  // namespace gtk

std::optional<std::string> run_app(Assembly assembly, AppContext context) {
  // The shell lives until the process exits; windows and web views refer to it.
  auto* shell = new gtk::Shell(std::move(assembly), std::move(context));
  return shell->run();
}

}  // namespace velatrix::shell
