#include "core/early_setup.h"

#include <clocale>

#include "core/errors.h"

void init_locale() {
  if (!std::setlocale(LC_ALL, "")) debugc(errError, "setlocale failed");
  std::setlocale(LC_NUMERIC, "C");
}

void set_fpu_precision() {
  // Nothing to set: on this platform's processors doubles are computed in
  // SSE (or equivalent) registers at 53 bits already; there is no x87
  // precision control in use to lower or raise.
}
