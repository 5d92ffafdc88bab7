// The debug-key test with its scripted mode, and the held times of the input
// key arrays.
#include <string>

#include "core/needs_backends.h"
#include "core/shared_keys_state.h"
#include "core/shared_misc.h"

using namespace shared_keys_state;

int (*shared_keys_state::debug_key_bits)(int code) = keyval;

namespace {

constexpr int scan_ctrl = 29;
constexpr int scan_debug_modifier = 97;

bool held(int code) { return (debug_key_bits(code) & 1) != 0; }

}  // namespace

bool debug_key_pressed(DebugKeyList* list, int modifier, int key, const std::string& name) {
  // A list with names replaces the keyboard: no key is looked at. While match is empty the call
  // only collects its name; otherwise it answers true for the matching name alone.
  if (list && list->names) {
    if (!list->match.empty()) return name == list->match;
    if (!name.empty()) array_append(&list->names, &name);
    return false;
  }
  if (key == 0) return false;
  if (modifier == debug_modifier_none) {
    if (held(scan_ctrl) || held(scan_debug_modifier)) return false;
  } else if (modifier == debug_modifier_any) {
    if (!held(scan_ctrl) && !held(scan_debug_modifier)) return false;
  } else if (!held(modifier)) {
    return false;
  }
  // The modifiers are tested by bit 1, the key itself by bit 4.
  return (debug_key_bits(key) & 4) != 0;
}

bool debug_key_pressed_plain(DebugKeyList* list, int, int key, const std::string& name) {
  return debug_key_pressed(list, debug_modifier_none, key, name);
}

void key_array_init(KeyArray& keys, int highest) {
  // highest is an index, so the arrays need one element more; a negative one empties both.
  size_t n = highest < 0 ? 0 : size_t(highest) + 1;
  keys.keys.assign(n, 0);
  keys.key_down_ms.assign(n, 0);
}

void key_array_update_held(KeyArray& keys, int elapsed_ms) {
  keys.arrow_key_down_ms = 0;
  for (size_t i = 0; i < keys.keys.size() && i < keys.key_down_ms.size(); i++) {
    int32_t bits = keys.keys[i];
    // Clearing comes before adding, so a key with bit 4 set restarts at elapsed_ms, not at 0. With
    // steps of 55 ms, bits 5, 1, 0 give 55, 110, 0.
    if ((bits & 1) == 0 || (bits & 4) != 0) keys.key_down_ms[i] = 0;
    if (bits & 1) keys.key_down_ms[i] += elapsed_ms;
    // Leaves the longest held time among the arrow keys, worked out afresh on each call.
    if (keys.is_arrow_key(int(i)) && keys.key_down_ms[i] > keys.arrow_key_down_ms)
      keys.arrow_key_down_ms = keys.key_down_ms[i];
  }
}
