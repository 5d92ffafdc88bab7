// Hero pathing: a caterpillar rank sent to a tile or an NPC walks there one
// A* search per step; the mouse and scripts set the destinations. Also the
// NPC in front of the leader, mouse pushes and the map's on-key script.
#pragma once
#include <array>
#include <cstdint>

#include "core/xypair.h"

struct Slice;

struct HeroPathing {
  int32_t mode = 0;          // 0 none, 1 walk to an NPC, 2 walk to a tile
  int32_t dest_x = 0, dest_y = 0;
  int32_t target_npc = 0;
  int32_t map = -1;          // map when the pathing began, -1 after a cancel
  int32_t stop_after_still_ticks = 0;
  int32_t stop_beside = 0;
  int32_t by_mouse = 0;
  int32_t menu_cancelled = 0;
  Slice* marker = nullptr;
  // Words 0..8 in the record's order.
  int32_t& word(int index);
};
extern std::array<HeroPathing, 4> hero_paths;
// The clock (seconds) when the left button last went down on the map: while
// it stays down, the destination follows the mouse from half a second on.
extern double map_click_seconds;
// A new game's or a loaded game's mouse bookkeeping: no click being dragged
// and no menu key's cancel left over for the main menu.
void reset_mouse_pathing_state();

void hero_pathing_step(int rank);
void show_pathing_dest(int32_t x, int32_t y, int rank);
void cancel_pathing_for_menu();
void cancel_hero_pathfinding(int rank, bool only_mouse);
bool npc_pushable_toward(int npc, int direction, bool forced);
void mouse_push_npc(int npc, int rank);
int npc_in_front_of_leader();
void trigger_onkey_script();
