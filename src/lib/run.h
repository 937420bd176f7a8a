#pragma once

namespace velatrix {

// Assembles and starts the application; returns only through process exit.
[[noreturn]] void run();

}  // namespace velatrix
