#pragma once

namespace velatrix {

// Assembles and runs the application. Returns when its last window has
// closed (or a restart began), with its worker threads stopped; a start-up
// failure ends the process instead.
void run();

}  // namespace velatrix
