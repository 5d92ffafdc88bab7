/*
 * Brings up a game's data, state and slices far enough for battle code to run with no screen, and
 * takes them down again. Both halves work on the global tmpdir, so each open needs its close
 * before the next.
 */
#include "tools/enginetool/battle_game.h"

#include <charconv>

#include "battle/battle_setup.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

bool parse_battle_int(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "12x" stops at the x, so ptr falls short of end and it
  // fails.
  return ec == std::errc() && ptr == end && !text.empty();
}

void open_battle_game(const std::string& path) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(path);
  copy_battle_data_to_tmp();
  load_master_and_uicolors(gen[78]);
  reset_game_state_records();
  clean_inventory(inventory);
  load_spec_tag_caches();
  setup_game_slices();
  recreate_map_slices(0);
}

void close_battle_game() {
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  // browse-list takes an empty tmpdir to mean that it must make its own.
  tmpdir.clear();
}

