// Showing a message when no display back end runs: on the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/os.h"

namespace {

bool fallback_may_wait = true;

}  // namespace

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

void set_message_fallback_waits_for_tests(bool may_wait) { fallback_may_wait = may_wait; }
