/*
 * Puts the game back to a near-blank state with its save paths in the scratch folder. The same
 * general words go to a game.gen file and into memory, so disk and loaded data agree; tags,
 * globals, inventory and shop stock are emptied.
 */
#include <algorithm>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_save_game.h"
#include "game/game_state.h"
#include "savegame/save_slots.h"
#include "support/game_state_hooks.h"

namespace fuzz {

void fresh_save_game() {
  game_in_scratch();
  std::vector<int16_t> words(500, 0);
  words[0] = 3;
  words[89] = 3;
  words[97] = 2;
  words[191] = 99;
  fixtures::write_file_bytes(scratch_dir() + "/game.gen", fixtures::bsave_bytes(words));
  reset_game_state_records();
  gen.assign(gen_length, 0);
  // Only the first 500 words come from the file's copy; gen_length must be at least that, and
  // anything past them stays 0.
  std::copy(words.begin(), words.end(), gen.begin());
  gam.shop_stock.assign(3, std::vector<int32_t>(50, 0));
  inventory.assign(kInventorySlots, InventorySlot{});
  std::fill(tag_bits.begin(), tag_bits.end(), 0);
  std::fill(onetime_bits.begin(), onetime_bits.end(), 0);
  std::fill(global_variables.begin(), global_variables.end(), 0);
  savedir = scratch_dir();
  old_savefile = scratch_dir() + "/game.sav";
}

}  // namespace fuzz
