// Reloads that change live game state, field by field: the general data,
// the heroes in the party and the vehicle being ridden.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/pacing.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/tags.h"
#include "debug/editor_link.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_tags.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "gamedata/vehicles.h"
#include "menus/menu_stack.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/records.h"

// The page depth of word 235, and with window the game's window settings
// (data_reload_display.cpp).
void reapply_game_display(bool window);

namespace {

constexpr size_t kGenWords = 500;
constexpr int kGenMasterPalette = 78;
constexpr int kGenMaxMenu = 80;
constexpr int kGenTickMs = 198;
constexpr int kGenInventorySize = 227;
constexpr int kGenWindowWidth = 194;
constexpr int kGenWindowHeight = 195;

// Words a reload never overwrites: the running game keeps its own value even when the file
// differs.
bool protected_gen_word(size_t i) { return (i >= 44 && i <= 54) || i == 58 || i == 60; }

bool display_gen_word(size_t i) {
  return i == 194 || i == 195 || i == 208 || i == 209 || i == 213 || i == 235;
}

// The editor's value, within what the player can use.
int32_t usable_gen_value(size_t i, int32_t value) {
  // Only the two words handled here are limited; others pass unchanged. A tick length of 3 becomes
  // 5 and is logged. The lower limit of 0 for word 80 matters because that word sizes
  // remembered_cursor.
  int32_t lo = 0, hi = 0;
  if (i == kGenMaxMenu) {
    lo = 0;
    hi = 32767;
  } else if (i == kGenTickMs) {
    lo = 5;
    hi = 200;
  } else {
    return value;
  }
  const int32_t clamped = std::clamp(value, lo, hi);
  if (clamped != value)
    debug("reload lumps: .gen word " + std::to_string(i) + " = " + std::to_string(value) +
          " out of range, using " + std::to_string(clamped));
  return clamped;
}

}  // namespace

void reload_gen_lump() {
  const std::string path = game_lump_prefix + ".gen";
  if (!bsaved_file_usable(path)) {
    debug("reload lumps: .gen unreadable");
    return;
  }
  std::vector<int32_t> fresh(kGenWords, 0);
  bload_array(path, fresh, "reload lumps: .gen unreadable");
  const size_t words = std::min(gen.size(), kGenWords);
  // This must precede the loop, which overwrites the old word 78. The new palette is loaded only
  // if the old one is still current: with word 78 going from 2 to 5, a current 2 becomes 5, but a
  // current 7 stays.
  if (words > kGenMasterPalette && current_master_palette == gen[kGenMasterPalette] &&
      fresh[kGenMasterPalette] != gen[kGenMasterPalette] && fresh[kGenMasterPalette] >= 0) {
    current_master_palette = fresh[kGenMasterPalette];
    load_master_and_uicolors(current_master_palette);
    setpal(master_palette);
  }
  bool display_changed = false;
  for (size_t i = 0; i < words; ++i) {
    if (protected_gen_word(i)) continue;
    const int32_t value = usable_gen_value(i, fresh[i]);
    // The side effects below run only for a changed word; an unchanged word 198 leaves the current
    // tick length alone.
    if (value == gen[i]) continue;
    gen[i] = value;
    if (display_gen_word(i)) display_changed = true;
    if (i == kGenTickMs) {
      set_speedcontrol(value);
      set_animation_framerate(value);
    }
    if (i == kGenInventorySize) {
      const int last = std::min(last_inv_slot(), int(inventory.size()) - 1);
      for (int slot = 0; slot <= last; ++slot) update_inventory_caption(slot);
    }
  }
  // Done once, after the loop, so that the display words are all in place. The window settings are
  // included only if width and height are both at least 10.
  if (display_changed) reapply_game_display(gen[kGenWindowWidth] >= 10 && gen[kGenWindowHeight] >= 10);
  // Indexes from 0 up to the value of word 80 need one entry more than that value: 4 gives 5
  // entries. Kept entries hold their value and added ones start at -1.
  if (words > kGenMaxMenu)
    remembered_cursor.resize(size_t(std::max(gen[kGenMaxMenu], 0)) + 1, -1);
}

void reload_heroes_reld() {
  Reload::Doc* doc = Reload::loaddocument(add_trailing_slash(workingdir) + "heroes.reld",
                                          Reload::optQuietIfMissing);
  if (!doc) return;
  for (HeroState& hero : gam.hero) {
    if (hero.id < 0) continue;
    Reload::Node* node = Reload::Ext::DocNodeByPath(doc, "/hero[" + std::to_string(hero.id) + "]");
    if (!node) {
      debugerror("reload_heroes_reld: missing hero ID " + std::to_string(hero.id));
      continue;
    }
    HeroDef def(hero.id);
    load_hero_from_reload(def, node, hero.id);
    // A hand position overridden in play outlasts the reload.
    if (!hero.hand_pos_overridden) {
      hero.hand_pos[0] = def.hand_a;
      hero.hand_pos[1] = def.hand_b;
    }
    hero.rename_on_status = readbit(def.bits, 0, hero_bit_rename_on_status) ? -1 : 0;
  }
  // The nodes belong to the document, so it is freed after the last hero has been read.
  Reload::FreeDocument(doc);
  load_spec_tag_caches();
}

void reload_vehicle_in_use() {
  if (!vstate.active) return;
  int32_t vehicle = vstate.id;
  if (vehicle < 0) {
    // A ride restored without its number: the vehicle NPC's definition names it.
    if (vstate.npc < 0 || vstate.npc >= kMaxNPCInstances) return;
    const NPCInst& inst = npc[size_t(vstate.npc)];
    // The sign of the id is ignored and its size is one above the index: 5 and -5 both give 4. The
    // vehicle word below is also one above its number, so 0 gives -1 and ends the reload.
    const int32_t def_index = std::abs(inst.id) - 1;
    const size_t pool = inst.pool == 1 ? 1 : 0;
    if (def_index < 0 || size_t(def_index) >= npcs[pool].size()) return;
    vehicle = npcs[pool][size_t(def_index)].words[npcd_vehicle] - 1;
    if (vehicle < 0) return;
  }
  // The tag of the definition in use goes off, the new one's comes on.
  if (vstate.dat.riding_tag > 1) set_tag(vstate.dat.riding_tag, 0);
  // This overwrites vstate.dat, so riding_tag means the old tag before the call and the new one
  // after it. Clearing the old tag later would miss it.
  load_vehicle_data(game_lump_prefix + ".veh", vstate.dat, vehicle);
  if (vstate.dat.riding_tag > 1) set_tag(vstate.dat.riding_tag, -1);
  // Mounting and dismounting walk and rise at their own pace: they are left
  // to finish as they started.
  if (vstate.mounting || vstate.init_dismount) return;
  // A stored speed of 3 stands for 10; other values are used as they are.
  vstate.speed = vstate.dat.speed == 3 ? 10 : vstate.dat.speed;
  change_hero_speed(0, vstate.speed);
  // A busy vehicle has its new speed by now but keeps its elevation.
  if (vehicle_busy()) return;
  vstate.elevation = vstate.dat.elevation;
  for (CatEntry& cat : cats) cat.z = vstate.dat.elevation;
}
