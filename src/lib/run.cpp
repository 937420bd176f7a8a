#include "lib/run.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "book/criar_central.h"
#include "lib/hooks.h"
#include "lib/router.h"
#include "lib/shell_event_sink.h"
#include "lib/vault.h"
#include "manifest/manifest.h"
#include "secret/dump_guard.h"
#include "secret/libsecret/libsecret_store.h"
#include "shell/shell.h"

namespace velatrix {
namespace {

constexpr std::size_t kContextStackBytes = std::size_t{8} * 1024 * 1024;
constexpr int kFatalStatus = 101;

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "velatrix: %s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(kFatalStatus);
}

// TLS clients made later (HTTP, websockets, the updater) take their crypto
// from this process-wide set-up; it must happen before any other thread.
void install_crypto_provider() {
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

struct HeldCalls {
  bool open = false;
  std::vector<shell::Call> calls;
};

struct ContextJob {
  shell::EmbeddedAssetSet assets;
  std::optional<shell::AppContext> context;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context = manifest::build_app_context(std::move(job->assets));
  } catch (...) {
    std::fprintf(stderr, "velatrix: the generated application context failed during its creation\n");
    std::fflush(stderr);
    std::_Exit(kFatalStatus);
  }
  return nullptr;
}

// The manifest is built once on a thread of its own with a large stack,
// while the caller waits.
shell::AppContext build_context_on_big_stack(shell::EmbeddedAssetSet assets) {
  ContextJob job{std::move(assets), std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attr, context_thread_main, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace

void run() {
  // Before any secret can be loaded: no core file or same-user memory read
  // may carry the signing key out of the process.
  secret::forbid_memory_dumps();
  shell::prepare_web_engine();
  install_crypto_provider();

  shell::Assembly assembly;
  auto managed = std::make_shared<ManagedState>();

  // Managed state, registered before the application is built:
  static Vault vault(secret::make_libsecret_store(std::string(kVaultService)));
  managed->state = &vault;
  // The hub and the runtime its tasks run on live until the process ends;
  // nothing of theirs runs at exit.
  auto* runtime = new net::Runtime();
  auto* book_events = new ShellEventSink();
  auto book_settings = book::ConfiguracaoDaCentral::padrao();
  std::shared_ptr<net::SharedTlsContext> market_tls = book_settings.tls;
  try {
    managed->central = book::criar_central_do_book(*runtime, *book_events, std::move(book_settings)).release();
  } catch (const net::HttpClientError&) {
    fatal("the order-book hub's http client");
  } catch (const std::exception& e) {
    fatal(e.what());
  }

  assembly.window_event_handlers.push_back(
      [managed](shell::App& app, const shell::WindowEvent& e) { on_window_event(app, e, *managed); });
  assembly.components.push_back(shell::Component::opener);
  // Commands that arrive before the remembered vault entries are loaded wait,
  // in order, and run as soon as they are (on_setup).
  auto held = std::make_shared<HeldCalls>();
  assembly.invoke_handler = [managed, held](shell::App& app, shell::Call call) {
    ManagedState m = *managed;
    m.app = &app;
    if (!held->open) {
      const auto& names = command_names();
      if (std::find(names.begin(), names.end(), call.name) == names.end()) return false;
      held->calls.push_back(std::move(call));
      return true;
    }
    return invoke_router(std::move(call), m);
  };
  assembly.setup = [managed, book_events, held](shell::App& app) {
    book_events->attach(app);
    return on_setup(app, *managed, [managed, held, &app] {
      held->open = true;
      std::vector<shell::Call> calls = std::move(held->calls);
      held->calls.clear();
      for (auto& call : calls) {
        ManagedState m = *managed;
        m.app = &app;
        invoke_router(std::move(call), m);
      }
    });
  };

  shell::AppContext context = build_context_on_big_stack(manifest::embedded_assets());
  // Both read while the display, the web context and the first window come
  // up. The market connections' CA bundle: nothing needs it before a page
  // opens a market channel, and a context that cannot be made still ends the
  // process with the same message. The remembered vault entries: on_setup
  // hands them over, and commands wait for them as before.
  market_tls->start([](const std::exception& e) { fatal(e.what()); });
  start_reading_remembered_entries(vault);

  if (auto err = shell::run_app(std::move(assembly), std::move(context))) {
    fatal("error while running velatrix application: " + *err);
  }
  join_vault_loader();
  market_tls->join();
  // Nothing may still do TLS when the process's exit handlers (OpenSSL's
  // among them) run: the runtime's workers and the HTTP client's driver
  // thread are stopped and joined first. The hub itself is left as it is.
  runtime->stop();
  managed->central->http.reset();
}

}  // namespace velatrix
