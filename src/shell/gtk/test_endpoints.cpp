/*
 * In test builds, hands endpoint overrides to the page as a script and lets WebKit accept
 * certificates of the test CA on loopback hosts. For that it connects to the https and wss
 * endpoints itself, verifies the certificate presented against the test CA, and registers just
 * that certificate with the web context. Other builds get an empty script and a function that does
 * nothing, so callers need no build switch.
 */
#include "shell/gtk/test_endpoints.h"

#include <gio/gio.h>

#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/endpoints.h"

namespace velatrix::shell::gtk {

#ifdef VELATRIX_TEST_BUILD

std::string endpoints_script() {
  auto overrides = config::endpoint_overrides();
  if (overrides.empty()) return {};
  // JSON text also reads as a JavaScript object literal, so the dump can stand in the script
  // unquoted.
  nlohmann::json object(overrides);
  return "Object.defineProperty(window, '__velatrixEndpoints', { value: Object.freeze(" + object.dump() +
         "), enumerable: false });";
}

namespace {

// The certificate that host:port presents, if it verifies against `ca` for
// that host; null otherwise.
GTlsCertificate* verified_certificate(const std::string& host, guint16 port, GTlsDatabase* ca) {
  GSocketClient* client = g_socket_client_new();
  // Connecting and the handshake block the calling thread; the timeout, in seconds, bounds the
  // wait on a silent endpoint.
  g_socket_client_set_timeout(client, 5);
  GError* err = nullptr;
  GSocketConnection* tcp = g_socket_client_connect_to_host(client, host.c_str(), port, nullptr, &err);
  g_object_unref(client);
  if (!tcp) {
    g_warning("test CA: %s:%u unreachable: %s", host.c_str(), port, err->message);
    g_clear_error(&err);
    return nullptr;
  }
  GSocketConnectable* identity = g_network_address_new(host.c_str(), port);
  GIOStream* tls = g_tls_client_connection_new(G_IO_STREAM(tcp), identity, &err);
  GTlsCertificate* out = nullptr;
  if (tls) {
    // Only this database is trusted here: the handshake fails unless the test
    // CA signed the certificate for this host.
    g_tls_connection_set_database(G_TLS_CONNECTION(tls), ca);
    if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, &err)) {
      out = g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(tls));
      // The connection owns the certificate, so a reference is taken before the connection is
      // released; the caller must drop it.
      if (out) g_object_ref(out);
    } else {
      g_warning("test CA: %s:%u not trusted: %s", host.c_str(), port, err->message);
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
  }
  g_clear_error(&err);
  g_object_unref(identity);
  g_object_unref(tcp);
  return out;
}

}  // namespace

void trust_test_ca_for_loopback(WebKitWebContext* context) {
  auto ca_file = config::test_ca_file();
  if (!ca_file) return;
  GError* err = nullptr;
  GTlsDatabase* ca = g_tls_file_database_new(ca_file->c_str(), &err);
  if (!ca) {
    g_warning("test CA: %s", err->message);
    g_clear_error(&err);
    return;
  }
  std::set<std::pair<std::string, int>> seen;
  for (const auto& [name, url] : config::endpoint_overrides()) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) continue;
    // Copies, because the getters return pointers into `uri`, which is released below.
    std::string scheme = g_uri_get_scheme(uri);
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    if (scheme != "https" && scheme != "wss") continue;
    if (!config::is_loopback_host(host)) continue;  // never for another host
    // GLib gives -1 when the address names no port; 443 is the default of both https and wss.
    if (port <= 0) port = 443;
    // An https and a wss address of localhost without a port both become localhost and 443, so the
    // second is skipped.
    if (!seen.emplace(host, port).second) continue;
    if (GTlsCertificate* cert = verified_certificate(host, static_cast<guint16>(port), ca)) {
      webkit_web_context_allow_tls_certificate_for_host(context, cert, host.c_str());
      g_object_unref(cert);
    }
  }
  g_object_unref(ca);
}

#else

std::string endpoints_script() { return {}; }
void trust_test_ca_for_loopback(WebKitWebContext*) {}

#endif

}  // namespace velatrix::shell::gtk
