// The state a new game starts from, and the title's load menu while no save
// slot can be read.
#include <cstdint>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/needs_savegame.h"
#include "script/needs_savegame.h"
#include "gamedata/needs_game.h"
#include "savegame/achievements.h"

namespace {
constexpr int kGenStartingGold = 96;
constexpr int kGenStartX = 102;
constexpr int kGenStartY = 103;
}  // namespace

int32_t lastsaveslot = 0;   // (save_slots.h)

void init_new_game_state() {
  lastsaveslot = 0;
  inventory.assign(kInventorySlots, InventorySlot{});
  gold = gen[kGenStartingGold];
  for (HeroWalker& w : herow) w.speed = 4;
  cats[0].x = gen[kGenStartX] * 20;
  cats[0].y = gen[kGenStartY] * 20;
  cats[0].z = 0;
  cats[0].dir = 2;
  reset_cats();
  for (Plotstring& s : plotstrings) s.colour = -1;
  runtime_load(nullptr);
}

void set_last_save_slot(int32_t slot) { lastsaveslot = slot; }
