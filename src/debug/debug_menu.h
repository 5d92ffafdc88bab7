// The debug keys of the map screen and the debug menu: one ordered list of
// actions, run in one of three modes so that a caption always names the key
// of the same action.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Key mode: captions absent. Collect mode: captions present, chosen empty.
// Choose mode: captions present, chosen the caption picked.
struct DebugActionQuery {
  std::optional<std::vector<std::string>> captions;
  std::string chosen;
};

// The two key tests; in collect and choose mode both go by the caption.
// modifier: 0 neither Ctrl nor Shift, 1000 Ctrl or Shift, else that scancode held.
bool debug_key(DebugActionQuery& query, int scancode, const std::string& caption);
bool debug_key_pressed(DebugActionQuery& query, int modifier, int scancode,
                       const std::string& caption);

void debug_menu_keys(DebugActionQuery& query);
void debug_menu();
// Where the log caption's error count comes from (the debug log; tools fake it).
extern int (*debug_menu_error_count)();
// The menu's captions in the present state (collect mode).
std::vector<std::string> debug_menu_captions();

// True when the map screen answers the debug keys: preference bit 8 clear,
// or the "debugkeys" option.
bool debug_keys_enabled();
// Main loop: the debug keys once per tick when enabled.
void debug_keys_tick();
