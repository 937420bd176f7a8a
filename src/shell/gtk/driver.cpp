#include "shell/gtk/driver.h"

#include <unistd.h>

#include <cstdlib>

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
  g_io_add_watch(
      ch, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](GIOChannel*, GIOCondition cond, gpointer data) -> gboolean {
        auto* d = static_cast<Driver*>(data);
        char buf[65536];
        ssize_t n = (cond & G_IO_IN) ? read(d->fd_, buf, sizeof buf) : 0;
        if (n <= 0) _exit(0);  // the test is gone: so is the program under test
        d->pending_.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = d->pending_.find('\n')) != std::string::npos) {
          std::string line = d->pending_.substr(0, nl);
          d->pending_.erase(0, nl + 1);
          d->handle(line);
        }
        return G_SOURCE_CONTINUE;
      },
      driver.get());
  g_io_channel_unref(ch);
  return driver;
}

void Driver::send(const json& message) {
  std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  size_t off = 0;
  while (off < line.size()) {
    ssize_t n = write(fd_, line.data() + off, line.size() - off);
    if (n <= 0) _exit(0);
    off += static_cast<size_t>(n);
  }
}

void Driver::send_event(const json& event) { send(event); }

namespace {

using Tagged = std::pair<Driver*, std::string>;

void drop_tagged(gpointer p, GClosure*) { delete static_cast<Tagged*>(p); }

gboolean on_first_frame(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* b = static_cast<Tagged*>(data);
  g_autofree char* text = jsc_value_to_string(value);
  b->first->send_event({{"event", "first-frame"}, {"label", b->second}, {"epoch_ms", std::atof(text)}});
  JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, nothing);
  g_object_unref(nothing);
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent e, gpointer data) {
  auto* b = static_cast<Tagged*>(data);
  if (e == WEBKIT_LOAD_FINISHED) b->first->send_event({{"event", "load-finished"}, {"label", b->second}});
}

}  // namespace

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
  if (op == "eval") {
    WebKitWebView* view = host_.view_of(label);
    if (!view) {
      send({{"id", id}, {"error", "no window " + label}});
      return;
    }
    std::string body = req.value("script", "");
    auto* job = new std::pair<Driver*, json>(this, id);
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
          std::unique_ptr<std::pair<Driver*, json>> job(static_cast<std::pair<Driver*, json>*>(data));
          GError* err = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
          if (!v) {
            job->first->send({{"id", job->second}, {"error", err ? err->message : "failed"}});
            g_clear_error(&err);
            return;
          }
          g_autofree char* text = jsc_value_to_json(v, 0);
          g_object_unref(v);
          json value = text ? json::parse(text, nullptr, false) : json();
          job->first->send({{"id", job->second}, {"value", value}});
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
    send({{"id", id},
          {"value",
           {{"width", cw},
            {"height", ch},
            {"min_width", mw},
            {"min_height", mh},
            {"decorated", static_cast<bool>(gtk_window_get_decorated(w))},
            {"title", gtk_window_get_title(w) ? gtk_window_get_title(w) : ""}}}});
  } else if (op == "resize") {
    gtk_window_resize(w, req.value("width", 1), req.value("height", 1));
    send({{"id", id}, {"value", nullptr}});
  } else {
    send({{"id", id}, {"error", "unknown op " + op}});
  }
}

#else

std::unique_ptr<Driver> Driver::from_environment(DriverHost&) { return nullptr; }
void Driver::prepare(WebKitUserContentManager*, const std::string&) {}
void Driver::watch(WebKitWebView*, const std::string&) {}
void Driver::send_event(const json&) {}
void Driver::handle(const std::string&) {}
void Driver::send(const json&) {}

#endif

}  // namespace velatrix::shell::gtk
