// "enginetool slot-list GAME load|save|title": what the slot menu would show
// for GAME's save folder, one "row N used= leader= level= map= time=
// pics=id:pic:pal,..." line per listed slot (N as numbered on screen, id the
// hero id + 1, 0 for an empty party slot), then "cursor=N" and "exit=0|1"
// ("EXIT" shown and reachable).
// "enginetool slot-text GAME SLOT TEXT": TEXT with its text codes answered
// from save slot SLOT (from 0).
#include <charconv>
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/os.h"
#include "core/textcodes.h"
#include "game/game_slices.h"
#include "game/needs_savegame.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/upgrader.h"
#include "savegame/save_slots.h"
#include "savegame/slot_menu.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

void open_game(const std::string& game) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(game);
  upgrade_options = UpgradeOptions{};
  upgrade(false);
  require_current_format();
  setup_game_slices();
  init_save_folder();
}

void close_game() {
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

int slot_list_command(const EngineArgs& args) {
  const std::string& mode = args[1];
  if (mode != "load" && mode != "save" && mode != "title") return engine_fail("mode is load, save or title");
  open_game(args[0]);
  const SlotMenuSetup setup = slot_menu_setup(mode != "save", mode == "title");
  for (size_t i = 0; i < setup.rows.size(); ++i) {
    const SlotMenuRow& row = setup.rows[i];
    const SaveSlotPreview& p = row.preview;
    std::string pics;
    for (const SaveSlotPreviewHero& h : p.party) {
      if (!pics.empty()) pics += ",";
      pics += std::to_string(h.id_plus_one) + ":" + std::to_string(h.battle_pic) + ":" + std::to_string(h.battle_pal);
    }
    std::printf("row %zu used=%d leader=%s level=%d map=%s time=%s pics=%s\n", i + 1, p.used ? 1 : 0,
                p.leader_name.c_str(), p.leader_level, row.map_title.c_str(), p.play_time.c_str(), pics.c_str());
  }
  std::printf("cursor=%d\nexit=%d\n", setup.cursor, setup.at_title && setup.exit_allowed ? 1 : 0);
  close_game();
  return 0;
}

int slot_text_command(const EngineArgs& args) {
  int slot = 0;
  const std::string& s = args[1];
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), slot);
  if (ec != std::errc() || ptr != s.data() + s.size()) return engine_fail("bad SLOT " + s);
  open_game(args[0]);
  std::printf("%s\n", embed_text_codes(args[2], slot).c_str());
  close_game();
  return 0;
}

const EngineCommand slot_list_cmd("slot-list", "GAME load|save|title", 2, slot_list_command);
const EngineCommand slot_text_cmd("slot-text", "GAME SLOT TEXT", 3, slot_text_command);

}  // namespace
