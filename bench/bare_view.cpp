// The reference for the start-up benchmark: a bare WebKitGTK view that
// serves the same interface files from a folder through its own scheme
// handler, and prints when the first animation frame after the page's
// scripts has run ("first-frame <epoch ms>").
//
//   bare_view <web dist folder>
//
// With a count it is the reference for the many-ladders benchmark instead:
// that many windows, each a bare view of one static page, and a line
// "loaded <n>" once every view has finished loading.
//
//   bare_view --static <views>
//
// Or the reference for the ladders' frame and processor figures: one window
// per token, each the page `reference_ladder.html` drawing that token's rows
// from the market socket at `socket url`, trusting the loopback peers' CA as
// the program does. It prints "live <n>" once every page has its book, and
// reads commands from its standard input: "record <ms>" makes every page
// record its frame intervals for that long, each printed as
// "frames <view> <json array>".
//
//   bare_view --reference <page file> <socket url> <token>...
//
// `--reference-shared` makes every view after the first a related view of
// the first: WebKit's other model, where related views share one web
// process, measured beside the default of one process per view.
//
// BARE_VIEW_PAINT=software in the environment paints every bare view without
// the GL compositor, as the terminal's windows are painted.
// BARE_VIEW_DRAW=frame makes the reference pages write the rows changed since
// the last frame once per animation frame, as a ladder does, instead of as
// each message arrives.

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/gtk/page_scripts.h"
#include "shell/gtk/test_endpoints.h"

namespace {

std::string g_root;

void serve(WebKitURISchemeRequest* req, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(req);
  if (path.empty() || path == "/") path = "/index.html";
  g_autofree char* file = g_build_filename(g_root.c_str(), path.c_str(), nullptr);
  gchar* data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(file, &data, &len, nullptr)) {
    g_autofree char* index = g_build_filename(g_root.c_str(), "index.html", nullptr);
    g_file_get_contents(index, &data, &len, nullptr);
    path = "/index.html";
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(len), g_free);
  const char* type = g_str_has_suffix(path.c_str(), ".html")  ? "text/html"
                     : g_str_has_suffix(path.c_str(), ".js")  ? "text/javascript"
                     : g_str_has_suffix(path.c_str(), ".css") ? "text/css"
                                                              : "application/octet-stream";
  webkit_uri_scheme_request_finish(req, stream, static_cast<gint64>(len), type);
  g_object_unref(stream);
}

gboolean on_frame(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  g_autofree char* text = jsc_value_to_string(value);
  std::printf("first-frame %s\n", text);
  std::fflush(stdout);
  JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, nothing);
  g_object_unref(nothing);
  return TRUE;
}

int g_loaded = 0;

// BARE_VIEW_PAINT=software paints the bare views without the GL compositor, as
// the terminal's own windows do, so a run can also compare like with like.
void apply_paint_setting(WebKitWebView* view) {
  const char* paint = std::getenv("BARE_VIEW_PAINT");
  if (!paint || std::string(paint) != "software") return;
  WebKitSettings* s = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void on_load(WebKitWebView*, WebKitLoadEvent e, gpointer views) {
  if (e != WEBKIT_LOAD_FINISHED) return;
  if (++g_loaded == GPOINTER_TO_INT(views)) {
    std::printf("loaded %d\n", g_loaded);
    std::fflush(stdout);
  }
}

int static_views(int views) {
  gtk_init(nullptr, nullptr);
  const char* page =
      "<!doctype html><html><body style='font:13px sans-serif'><h1>Static</h1>"
      "<p>A page that never changes.</p></body></html>";
  for (int i = 0; i < views; ++i) {
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(win), 320, 700);
    GtkWidget* view = webkit_web_view_new();
    apply_paint_setting(WEBKIT_WEB_VIEW(view));
    gtk_container_add(GTK_CONTAINER(win), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), GINT_TO_POINTER(views));
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
    gtk_widget_show_all(win);
  }
  gtk_main();
  return 0;
}

std::vector<WebKitWebView*> g_views;
int g_live = 0;

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer view) {
  g_autofree char* text = jsc_value_to_string(value);
  auto m = nlohmann::json::parse(text, nullptr, false);
  if (m.contains("live") && ++g_live == static_cast<int>(g_views.size())) std::printf("live %d\n", g_live);
  if (m.contains("frames")) std::printf("frames %d %s\n", GPOINTER_TO_INT(view), m["frames"].dump().c_str());
  std::fflush(stdout);
  JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, nothing);
  g_object_unref(nothing);
  return TRUE;
}

gboolean on_command(GIOChannel* in, GIOCondition, gpointer) {
  g_autofree char* line = nullptr;
  if (g_io_channel_read_line(in, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL || !line) {
    gtk_main_quit();
    return FALSE;
  }
  int ms = 0;
  if (std::sscanf(line, "record %d", &ms) == 1) {
    std::string script = "recordFrames(" + std::to_string(ms) + ");";
    for (auto* v : g_views)
      webkit_web_view_evaluate_javascript(v, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return TRUE;
}

int reference_views(const char* page_file, const std::string& socket, const std::vector<std::string>& tokens,
                    bool shared) {
  gtk_init(nullptr, nullptr);
  gchar* page = nullptr;
  if (!g_file_get_contents(page_file, &page, nullptr, nullptr)) return 2;
  std::string html = page;
  g_free(page);
  const char* draw = std::getenv("BARE_VIEW_DRAW");
  const bool per_frame = draw != nullptr && std::string(draw) == "frame";
  WebKitWebContext* ctx = webkit_web_context_get_default();
  velatrix::shell::gtk::trust_test_ca_for_loopback(ctx);
  for (size_t i = 0; i < tokens.size(); ++i) {
    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    std::string signal = "script-message-with-reply-received::velatrixBench";
    g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_bench_message), GINT_TO_POINTER(i));
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "velatrixBench", nullptr);
    std::string config = "window.REFERENCE = " +
                         nlohmann::json{{"socket", socket}, {"token", tokens[i]}, {"perFrame", per_frame}}.dump() + ";";
    WebKitUserScript* s = webkit_user_script_new(config.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, s);
    webkit_user_script_unref(s);
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(win), 320, 700);
    auto* view = WEBKIT_WEB_VIEW(
        shared && !g_views.empty()
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", g_views.front(), "user-content-manager", ucm, nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, nullptr));
    apply_paint_setting(view);
    g_views.push_back(view);
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(view, html.c_str(), "https://reference.invalid/");
    gtk_widget_show_all(win);
  }
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_command, nullptr);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--static") return static_views(std::max(1, std::atoi(argv[2])));
  if (argc >= 5 && (std::string(argv[1]) == "--reference" || std::string(argv[1]) == "--reference-shared"))
    return reference_views(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc),
                           std::string(argv[1]) == "--reference-shared");
  if (argc != 2) return 2;
  g_root = argv[1];
  gtk_init(nullptr, nullptr);
  WebKitWebContext* ctx = webkit_web_context_get_default();
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(sec, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, "bare");
  webkit_web_context_register_uri_scheme(ctx, "bare", serve, nullptr, nullptr);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-with-reply-received::velatrixTest", G_CALLBACK(on_frame), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "velatrixTest", nullptr);
  WebKitUserScript* s =
      webkit_user_script_new(velatrix::shell::gtk::kFirstFrameScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, s);

  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 820);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, nullptr));
  apply_paint_setting(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(win), view);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/index.html");
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
