/*
 * Answers requests on the application's scheme from the embedded assets. WebKit calls the
 * registered handler for each request; the handler checks the host, looks up the path and finishes
 * the request with either a 200 response or an error. The body moves into a heap string, which
 * GBytes and a memory stream then share with WebKit.
 */
#include "shell/gtk/scheme.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/gobject_ptr.h"
#include "shell/assets.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/origin.h"

namespace velatrix::shell::gtk {

namespace {

using platform::GObjectPtr;
using platform::GPtr;

void answer_request(WebKitURISchemeRequest* req, const AppContext& context) {
  const char* uri = webkit_uri_scheme_request_get_uri(req);
  // With no flags GLib decodes percent escapes, so "/a%20b" is looked up as "/a b". An address
  // that does not parse gives null and ends in the not-found error.
  GPtr<GUri, g_uri_unref> parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  bool ours = parsed && g_strcmp0(g_uri_get_host(parsed.get()), kHost) == 0;
  std::string path = parsed ? g_uri_get_path(parsed.get()) : "";
  std::optional<Served> served;
  if (ours) served = serve_asset(context.assets, path, context.manifest.content_security_policy);
  // A foreign host and an unknown path get the same answer, and neither reaches the code below.
  if (!served) {
    GPtr<GError, g_error_free> err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(req, err.get());
    return;
  }
  // WebKit may read the stream after this function has returned, so the body needs a life of its
  // own: the free function deletes the string when the last reference to the bytes goes.
  auto* body = new std::string(std::move(served->body));
  GPtr<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin);
  if (served->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(req, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const AppContext& context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(
      web_context, kScheme,
      [](WebKitURISchemeRequest* req, gpointer data) {
        bool answered = guarded("serving a file", [&] {
          answer_request(req, *static_cast<const AppContext*>(data));
          return true;
        });
        // A request has to be finished either way, or the page's load would stay pending.
        if (!answered) {
          GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the file could not be served");
          webkit_uri_scheme_request_finish_error(req, err);
          g_error_free(err);
        }
      },
      const_cast<AppContext*>(&context), nullptr);
}

}  // namespace velatrix::shell::gtk
