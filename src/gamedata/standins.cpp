// Stand-ins for the game-data readers, until they exist. Without them no
// game data is loaded: the tables stay empty or zero, readers give their
// "missing" answers and log once that they are not available.
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_gamedata.h"

std::vector<int32_t> gmap;
XYPair mapsizetiles;

// Without the game's stored UI colours, the defaults matched to the palette
// are what the reader falls back to as well.
void LoadUIColors(UIColors& colours, BoxStyles& boxes, int, const RGBcolor pal[256]) {
  NOT_YET("LoadUIColors");
  DefaultUIColors(pal, colours, boxes);
}

std::string getheroname(int hero_id, bool use_default) {
  NOT_YET("getheroname");
  // No hero definition is loaded, so every name is empty.
  return use_default ? "Hero " + std::to_string(hero_id) : "";
}
std::string readglobalstring(int, const std::string& default_text, int) {
  NOT_YET("readglobalstring");
  return default_text;
}
void loaditemdata(ItemDef&, int, Reload::Doc*) { NOT_YET("loaditemdata"); }
void load_enemy_data(EnemyDef&, int, int) { NOT_YET("load_enemy_data"); }
void store_enemy_data(const EnemyDef&, int, int) { NOT_YET("store_enemy_data"); }
void load_distrib_document(DistribState&) { NOT_YET("load_distrib_document"); }
