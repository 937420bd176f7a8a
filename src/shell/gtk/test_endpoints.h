#pragma once
// Test builds only: the endpoints the program was started with reach the
// page before its first script, and the loopback peers' certificates are
// trusted by the web views. In the shipped build both do nothing.

#include <webkit2/webkit2.h>

#include <string>

namespace velatrix::shell::gtk {

// A document-start script that defines `window.__velatrixEndpoints` (frozen)
// from the endpoints set in the environment; empty when none is set.
std::string endpoints_script();

// Trusts, for loopback hosts only, the certificate that each loopback
// endpoint presents when the test CA signed it.
void trust_test_ca_for_loopback(WebKitWebContext* context);

}  // namespace velatrix::shell::gtk
