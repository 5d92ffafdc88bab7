// Showing a message when no display back end runs: on the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/message_fallback_state.h"
#include "core/os.h"

namespace message_fallback_state {

bool fallback_may_wait = true;

}  // namespace message_fallback_state

using message_fallback_state::fallback_may_wait;

void display_message_fallback(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // Only someone at a terminal can answer: a run without one, or a CI run,
  // must never hang on input nobody can give.
  if (!fallback_may_wait || std::getenv("CI") || !os_stdin_is_terminal()) return;
  // The message itself says which key to press; any line will do.
  int c;
  do {
    c = std::getchar();
  } while (c != EOF && c != '\n');
}
