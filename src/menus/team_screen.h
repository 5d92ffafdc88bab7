// The order and team screens (rearranging the active party, swapping with
// the reserve) and the small picker of one active hero.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/needs_menus.h"

struct TeamScreenState {
  MenuState active;     // pt: the active column 0..3
  MenuState reserve;    // pt: reserve row, -1 while in the active row
  std::string caption;
  int32_t selection = -1;   // -1 none, 0..3 active slot, 4 + r reserve row r
  int32_t widest = 0;
  int32_t shown_rows = 0;
  int32_t row_height = 20;
  std::array<int32_t, 41> reserve_slots{};
  std::array<std::string, 41> reserve_names;
  int32_t remove_row = -1;  // the "REMOVE" row, -1 when the reserve is full
  int32_t mode = 0;         // 0 order only, else team
  bool choose_pending = false;   // the mouse chose on this tick
  bool quit_pending = false;     // the mouse left on this tick
};

void team_screen(int32_t mode);
void team_screen_refresh(TeamScreenState& state);
// The use control on the cursor: a first choice, or the swap with it.
void team_screen_choose(TeamScreenState& state);
// One tick of the mouse: moves the cursors, and sets choose_pending or
// quit_pending.
void team_screen_mouse(TeamScreenState& state);

// One of the active heroes: its party slot, -1 when cancelled. With
// skip_if_alone and at most one hero the leader's slot comes back at once.
int32_t pick_active_hero(const std::string& caption, bool skip_if_alone, bool allow_cancel = true);
