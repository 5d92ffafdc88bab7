// Showing a message when no display back end runs: on the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/os.h"

namespace {

bool fallback_may_wait = true;

// Whether stdin is an interactive terminal. The platform layer offers no such
// test yet, so this answers "no" and the fallback never waits: a run without
// a display must never hang on input nobody can give.
bool stdin_is_terminal() { return os_stdin_is_terminal(); }

}  // namespace

void display_message_fallback(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (!fallback_may_wait || std::getenv("CI") || !stdin_is_terminal()) return;
  // The message itself says which key to press; any line will do.
  int c;
  do {
    c = std::getchar();
  } while (c != EOF && c != '\n');
}

void set_message_fallback_waits_for_tests(bool may_wait) { fallback_may_wait = may_wait; }
