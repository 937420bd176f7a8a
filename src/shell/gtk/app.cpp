#include "shell/shell.h"

namespace velatrix::shell {

std::optional<std::string> run_app(Assembly, AppContext) { return "window shell not built yet"; }

}  // namespace velatrix::shell
