// The old binary save file: its slots 0 and 1 read into the game, and their
// globals alone.
#include "fuzz/fuzz_harness.h"

#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "savegame/old_save.h"
#include "savegame/save_slots.h"
#include "support/game_state_hooks.h"

namespace {

// Puts the globals that the old-save readers work on back to one fixed start, so that an input's
// result does not depend on the input before it. The records are reset first; the sizes and counts
// set after that would otherwise be lost to the reset.
void fresh_game() {
  fuzz::game_in_scratch();
  reset_game_state_records();
  gen.assign(gen_length, 0);
  gen[0] = 3;
  gen[89] = 3;
  gen[97] = 2;
  gam.shop_stock.assign(3, std::vector<int32_t>(50, 0));
  inventory.assign(kInventorySlots, InventorySlot{});
  std::fill(global_variables.begin(), global_variables.end(), 0);
  old_savefile = fuzz::scratch_dir() + "/game.sav";
}

// Writes each word low byte first, whatever the host's byte order: 0x0305 becomes the bytes 05 03.
std::string words(const std::vector<int16_t>& w) {
  std::string out;
  for (int16_t v : w) {
    out += char(uint16_t(v) & 0xFF);
    out += char(uint16_t(v) >> 8);
  }
  return out;
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  // Each vector is one slot of 15000 words, 30000 bytes, so the second slot's words start at byte
  // 30000 of the joined seed.
  std::vector<int16_t> a(15000, 0), b(15000, 0);
  a[0] = 3;
  a[1] = 1;
  a[9] = '4';
  a[2763] = 1;
  a[11959] = 0x0305;
  b[5013] = 7;
  b[6060] = 4444;
  std::vector<int16_t> a16 = a;
  a16[0] = 2;
  a16[11956] = 1;
  a16[14800] = 2;
  a16[14801] = 5;
  return {words(a) + words(b), words(a16) + words(b) + words(a) + words(b)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fresh_game();
  fuzz::scratch_file("game.sav", data, size);
  for (int slot = 0; slot < 2; ++slot) {
    old_slot_version(slot);
    if (old_slot_loadable(slot).empty()) old_loadgame(slot);
    // Runs for a refused slot too, as it does not depend on the check above.
    old_load_globals_only(slot, 0, 50000);
  }
  // The containers are deleted while the game state still points to them; the reset comes after.
  for (int slot = 0; slot < kPartySlots; ++slot)
    if (Slice*& container = hero_walkabout_container(slot)) DeleteSlice(&container, 0);
  reset_game_state_records();
  fuzz::trim_log();
  return 0;
}
