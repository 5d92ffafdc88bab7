// Hidden hero stats and integer settings.
#include "menus/hero_stat_options.h"

#include "gamedata/hero_defs.h"
#include "storage/reload.h"
#include "storage/settings.h"

bool hero_stat_hidden(const HeroDef& hero_def, int32_t stat) {
  Reload::Node* root = hero_def.reld.get();
  // A definition without a document hides nothing.
  if (!root) return false;
  // Stat 3 gives "/stat_options/stat[3]/hide". The node's presence alone decides, and its value is
  // not read.
  const std::string path = "/stat_options/stat[" + std::to_string(stat) + "]/hide";
  return Reload::Ext::NodeByPath(root, path) != nullptr;
}

bool hero_id_stat_hidden(int32_t hero, int32_t stat) {
  HeroDef def;
  // Loads the whole definition on each call, so repeated checks are cheaper through
  // hero_stat_hidden.
  loadherodata(def, hero);
  return hero_stat_hidden(def, stat);
}

void write_config_int(const std::string& key, int32_t value) { write_config_setting(key, value); }
