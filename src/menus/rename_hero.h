// The "Name the Hero" screen.
#pragma once
#include <cstdint>
#include <string>

struct RenameHeroState {
  int32_t slot = 0;
  std::string old_name;
  int32_t max_length = 16;
  bool allow_cancel = false;
};

// Sets up the state for the hero in slot (the old name kept for cancelling).
RenameHeroState rename_hero_begin(int32_t slot, bool allow_cancel);
// One tick of keys: 1 when a name was confirmed, -1 when cancelled, else 0.
int rename_hero_tick(RenameHeroState& state);
