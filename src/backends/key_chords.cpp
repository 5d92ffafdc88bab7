// Clipboard key chords of text fields.
#include "backends/input_queries.h"
#include "core/needs_backends.h"

bool copy_keychord_with(int (*key_bits)(int code)) {
  const bool ctrl = key_bits(29) > 0;
  return (ctrl && key_bits(82) > 1)                   // Ctrl+Insert
         || (key_bits(97) > 0 && key_bits(83) > 0)    // Shift+Delete
         || (ctrl && key_bits(46) > 1);               // Ctrl+C
}

bool copy_keychord() { return copy_keychord_with(&keyval); }
