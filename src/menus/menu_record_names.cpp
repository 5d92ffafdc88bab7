// Names of menu records, cached: captions of items that open other menus
// ask for them every frame.
#include "core/needs_game.h"
#include "core/shared_misc.h"
#include "menus/menu_def.h"

namespace {
IdNameCache& name_cache() {
  static IdNameCache cache = new_id_name_cache(32);
  return cache;
}
}  // namespace

std::string menu_record_name(int32_t record) {
  // Keyed by the loaded game, so a different game empties the cache.
  const std::string key = menu_files.menus_file;
  std::string name = search_id_name_cache(name_cache(), record, key);
  if (!name.empty()) return name;
  MenuDef menu;
  load_menu_def(menu_files, menu, record, true);
  add_to_id_name_cache(name_cache(), record, menu.name);
  return menu.name;
}
