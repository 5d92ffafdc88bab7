// Save slot files: a ".rsav" document read into the game as a load does.
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_save_game.h"

#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "savegame/load_game.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "support/game_state_hooks.h"

namespace {

// A small game in the scratch folder: its general data and the state a
// load starts from.
}  // namespace

std::vector<std::string> fuzz_seeds() {
  fuzz::fresh_save_game();
  gold = 125;
  global_variables[7] = 77;
  set_tag(5, 1);
  gam.shop_stock[1][3] = 2;
  inventory[0] = InventorySlot{-1, 1, 3, "", 0};
  gam.hero[0].name = "Seed";
  savegame(0, "");
  std::vector<std::string> seeds = {fixtures::read_file_bytes(fuzz::scratch_dir() + "/0.rsav")};
  reset_game_state_records();
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::fresh_save_game();
  fuzz::scratch_file("0.rsav", data, size);
  if (read_save_slot(0, "").empty()) loadgame(0, "");
  drop_read_save_slot();
  load_slot_globals(0, 0, 50000);
  for (int slot = 0; slot < kPartySlots; ++slot)
    if (Slice*& container = hero_walkabout_container(slot)) DeleteSlice(&container, 0);
  reset_game_state_records();
  fuzz::trim_log();
  return 0;
}
