// The cross-check of an item read from "items.reld" against the same item in
// the old ".itm" lump: it only logs, so that a faulty conversion shows.
#include <algorithm>
#include <string>

#include "core/debuglog.h"
#include "core/numformat.h"
#include "gamedata/item_defs.h"

namespace {

// Holds the start of the message, built once per item, and logs a line only when two values
// differ. The old record's value stands left of "<>" and the document's right: a price of 10
// against 12 for item 7 ends in "on buy_price 10<>12".
class ItemComparer {
 public:
  ItemComparer(int id, const std::string& name)
      : prefix_("ITEM MISMATCH " + std::to_string(id) + " " + name + ": ") {}

  void check(const std::string& what, const std::string& a, const std::string& b) const {
    if (a != b) debugerror(prefix_ + what + a + "<>" + b);
  }
  // Flags come through this overload too, since a bool promotes to int, and show as 0 or 1.
  void check(const std::string& what, int32_t a, int32_t b) const {
    if (a != b) debugerror(prefix_ + what + std::to_string(a) + "<>" + std::to_string(b));
  }
  // The values are compared exactly, without a tolerance. Nine significant digits are enough to
  // tell any two different floats apart, so a logged pair never looks equal.
  void check(const std::string& what, float a, float b) const {
    if (a != b) debugerror(prefix_ + what + format_significant(a, 9) + "<>" +
                           format_significant(b, 9));
  }

 private:
  std::string prefix_;
};

std::string indexed(const std::string& field, int index) {
  return " on " + field + "(" + std::to_string(index) + ") ";
}

}  // namespace

void compare_items(const ItemDef& a, const ItemDef& b, int id) {
  // The messages carry the document's name for the item, even when the names are what differs.
  const ItemComparer cmp(id, b.name);
  cmp.check(" on name ", a.name, b.name);
  cmp.check(" on stacksize ", a.stacksize, b.stacksize);
  // Handles, weapon picture and palette are compared only if the old record marks the item as a
  // weapon. If only the document does, the slot check below reports it.
  if (a.eqslots[0]) {
    for (int point = 0; point < 2; ++point) {
      const std::string field = " on wep_handle(" + std::to_string(point) + ")";
      cmp.check(field + ".x ", a.wep_handle[size_t(point)].x, b.wep_handle[size_t(point)].x);
      cmp.check(field + ".y ", a.wep_handle[size_t(point)].y, b.wep_handle[size_t(point)].y);
    }
    cmp.check(" on wep_pic ", a.wep_pic, b.wep_pic);
    // An old palette of 0 or less means the default, as does any palette
    // below 0 in the document.
    const bool pal_differs = a.wep_pal < 1 ? b.wep_pal > 0 : a.wep_pal != b.wep_pal;
    // Whenever pal_differs holds, the two numbers differ as well, so this check does log. For
    // example, 0 against -1 passes silently, while 0 against 3 and 3 against -1 are logged.
    if (pal_differs) cmp.check(" on wep_pal ", a.wep_pal, b.wep_pal);
  }
  cmp.check(" on tags.have_tag ", a.tags.have_tag, b.tags.have_tag);
  cmp.check(" on tags.in_inventory_tag ", a.tags.in_inventory_tag, b.tags.in_inventory_tag);
  cmp.check(" on tags.is_equipped_tag ", a.tags.is_equipped_tag, b.tags.is_equipped_tag);
  cmp.check(" on tags.is_actively_equipped_tag ", a.tags.is_actively_equipped_tag,
            b.tags.is_actively_equipped_tag);
  for (int slot = 0; slot < kItemEquipSlots; ++slot)
    cmp.check(indexed("eqslots", slot), a.eqslots[size_t(slot)], b.eqslots[size_t(slot)]);
  // Bits above the game's last hero are not compared, and the upper bound keeps the loop within
  // the bit set.
  const int last_hero = std::min<int>(gen[35], kItemMaxEquipHero);
  for (int hero = 0; hero <= last_hero; ++hero) {
    cmp.check(" on item_read_equipbit(item, " + std::to_string(hero) + ") ",
              item_read_equipbit(a, hero), item_read_equipbit(b, hero));
  }
  cmp.check(" on buy_price ", a.buy_price, b.buy_price);
  cmp.check(" on teach_spell ", a.teach_spell, b.teach_spell);
  cmp.check(" on oob_attack ", a.oob_attack, b.oob_attack);
  cmp.check(" on text_box ", a.text_box, b.text_box);
  for (int stat = 0; stat < 12; ++stat) {
    cmp.check(indexed("stat_bonuses.sta", stat), a.stat_bonuses.sta[size_t(stat)],
              b.stat_bonuses.sta[size_t(stat)]);
  }
  // All entries are compared, including those past the game's element count, so both readers must
  // leave the same value in the unused ones.
  for (int e = 0; e < max_elements; ++e) {
    cmp.check(indexed("elemental_resist", e), a.elemental_resist[size_t(e)],
              b.elemental_resist[size_t(e)]);
  }
  cmp.check(" on consumed_by_use ", a.consumed_by_use, b.consumed_by_use);
  cmp.check(" on cannot_be_sold_or_dropped ", a.cannot_be_sold_or_dropped,
            b.cannot_be_sold_or_dropped);
  cmp.check(" on battle_items_menu_attack ", a.battle_items_menu_attack,
            b.battle_items_menu_attack);
  cmp.check(" on battle_weapon_attack ", a.battle_weapon_attack, b.battle_weapon_attack);
}
