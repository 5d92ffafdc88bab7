// Putting items on heroes and taking them off.
#include "game/equipment.h"

#include <string>

#include "core/debuglog.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"

namespace {

// Moves items between a hero's equipment and the inventory, then recomputes the hero's stats and
// the tags. doequip calls unequip to clear an occupied slot, and unequip calls doequip to put the
// default weapon back; this ends there because the weapon slot is already empty by then.
constexpr int kEquipSlots = 5;

bool valid(int slot, int e) {
  return slot >= 0 && slot <= kLastPartySlot && e >= 0 && e < kEquipSlots;
}

bool is_default_weapon(const HeroState& h, int e, int32_t item) {
  return e == 0 && item == h.def_wep - 1;
}

void refresh_tags() {
  eval_item_tags();
  eval_hero_tags();
  tag_updates(-1);
}

}  // namespace

int doequip(int32_t item, int slot, int e) {
  if (!valid(slot, e)) return 0;
  HeroState& h = gam.hero[size_t(slot)];
  const bool from_inventory = !is_default_weapon(h, e, item);
  // Taken out before the old item goes back, so that the space it frees can serve the old item; a
  // refused unequip hands it back below.
  if (from_inventory) deplete_item(item, 1);
  const int32_t old = h.equip[size_t(e)];
  if (old >= 0 && !unequip(slot, e, 0, 0)) {
    if (from_inventory) getitem(item, 1, 0);
    debug("Failed attempt to unequip " + readitemname(old) + " and equip " + readitemname(item) +
          " (No room in inventory)");
    return 0;
  }
  h.equip[size_t(e)] = item;
  recompute_and_cap_hero_stats(slot);
  refresh_tags();
  return -1;
}

int unequip(int slot, int e, int restore_default, int force) {
  if (!valid(slot, e)) return -1;
  HeroState& h = gam.hero[size_t(slot)];
  const int32_t item = h.equip[size_t(e)];
  if (item < 0) return -1;
  if (!is_default_weapon(h, e, item) && !getitem(item, 1, -1)) {
    debug("Returning " + readitemname(item) + " to inventory failed (force=" +
          std::to_string(force) + ")");
    // Leaves before the slot is cleared, so a refused item stays on the hero.
    if (!force) return 0;
  }
  h.equip[size_t(e)] = -1;
  recompute_and_cap_hero_stats(slot);
  if (restore_default && e == 0) {
    // A def_wep of 0 gives item -1, which passes as the default and leaves the weapon slot empty.
    const int32_t def_wep = h.def_wep - 1;
    if (!doequip(def_wep, slot, 0)) {
      debug("Failed attempt to restore default weapon \"" + readitemname(def_wep) +
            "\" for hero \"" + h.name + "\" after an unequip (That's weird)");
    }
  }
  refresh_tags();
  return -1;
}
