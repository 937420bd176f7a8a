/*
 * Refuses a command that has no body, naming it in the text.
 */
#include "lib/commands.h"

#include <string>

namespace velatrix::commands {

Answer not_built(std::string_view command) {
  return Answer::refuse("command " + std::string(command) + " is not built yet");
}

}  // namespace velatrix::commands
