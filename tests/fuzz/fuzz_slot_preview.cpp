// Slot previews: what the slot menu reads of a ".rsav" document and of an old save file's slot.
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_save_game.h"

#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/textcodes.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "savegame/slot_preview.h"
#include "savegame/slot_text_codes.h"
#include "support/game_state_hooks.h"

std::vector<std::string> fuzz_seeds() {
  fuzz::fresh_save_game();
  global_variables[7] = 77;
  gam.hero[0].name = "Seed";
  gam.hero[0].id = 0;
  plotstrings[2].text = "plot";
  savegame(0, "");
  std::vector<std::string> seeds = {fixtures::read_file_bytes(fuzz::scratch_dir() + "/0.rsav")};
  reset_game_state_records();
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::fresh_save_game();
  // The same bytes as a slot document and as an old save file's slot 0.
  fuzz::scratch_file("0.rsav", data, size);
  fuzz::scratch_file("game.sav", data, size);
  SaveSlotPreview preview;
  new_get_save_slot_preview(0, preview);
  old_get_save_slot_preview(0, preview);
  get_save_slot_preview(0, preview);
  reset_game_state_records();
  fuzz::trim_log();
  return 0;
}
