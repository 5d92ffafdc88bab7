// "enginetool defs-rewrite GAME DIR": opens GAME as game-info does, with DIR
// as the temporary folder (the lumps land in DIR/playing.tmp, which is kept),
// then reads and writes back every hero (0..gen[35]) and every item
// (0..gen[82]) through the definition writers. A game whose fix bit 15 (hero
// elementals of the current form) is unset gets it first, as the upgrader's
// hero step sets it before it writes a hero.
#include <cstdio>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/paths.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/heroes_document.h"
#include "gamedata/item_defs.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_defs_rewrite(const EngineArgs& args) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  if (makedir(args[1]) != 0) return engine_fail("cannot make " + args[1]);
  tmpdir = add_trailing_slash(absolute_path(args[1]));
  register_owned_folder(tmpdir);
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(args[0]);
  // The player writes heroes only in the upgrader's hero step, which marks
  // the elementals as of the current form before it saves the first one.
  constexpr int kHeroElementalsFix = 15;
  if (!getfixbit(kHeroElementalsFix)) setfixbit(kHeroElementalsFix, true);

  HeroesDocument heroes(true);
  for (int id = 0; id <= gen[35]; ++id) {
    HeroDef hero;
    heroes.load(hero, id);
    heroes.save(hero, id);
    std::printf("hero %d\n", id);
  }
  heroes.write();
  Reload::Doc* items = open_items_doc();
  for (int id = 0; id <= gen[82]; ++id) {
    ItemDef item;
    loaditemdata(item, id, items);
    save_item_as_reload(item, id, items);
    std::vector<int32_t> record(size_t(itm_record_words()), 0);
    loaditemdata_old_itm_format(record, id);
    saveitemdata_old_itm_format(record, id);
    std::printf("item %d\n", id);
  }
  Reload::SerializeBin(working_file("items.reld"), items);
  Reload::FreeDocument(items);
  close_general_reld();
  tmpdir.clear();
  return 0;
}

const EngineCommand defs_rewrite_command("defs-rewrite", "GAME DIR", 2, cmd_defs_rewrite);

}  // namespace
