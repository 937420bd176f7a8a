#include <glib.h>

#include "shell/shell.h"

namespace velatrix::shell {

void prepare_web_engine() {
  // Every window's page process inherits this environment. The engine's top
  // optimising tier compiles a streaming ladder's hot code again and again:
  // without it each ladder takes about a fifth less processor and 20 MB less
  // memory, while a click's signing, on the tier below, takes under a
  // millisecond more. A value the user set is left as it is.
  g_setenv("JSC_useFTLJIT", "false", FALSE);
}

}  // namespace velatrix::shell
