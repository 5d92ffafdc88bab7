// The author's formation tester: a menu of battle formations (every
// formation of the game, or the random-battle set of the leader's tile)
// from which one is fought at once, as a random battle would be.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/needs_menus.h"   // MenuState
#include "gamedata/formation_records.h"
#include "menus/menu_def.h"

// all non-zero lists every formation; 0 the set at the leader's tile.
// Returns when the menu is left or after the battle.
void battle_formation_testing_menu(int32_t all);

// Enemy names looked up once each while one menu is built.
class EnemyNames {
 public:
  const std::string& name(int32_t enemy);

 private:
  std::unordered_map<int32_t, std::string> names_;
};
// One row for formation (nothing for a negative number), loaded as form:
// its number, ": " and the first 35 characters of its description; extra
// element 0 holds the formation number. The row joins the item list only:
// the caller rebuilds the menu's display order (rebuild_menu_item_array)
// after its rows.
void add_formation_test_item(MenuDef& menu, int32_t formation, const Formation& form, EnemyNames& names);

// The formation set under tile (x, y) of the current map's foe map; 0
// outside the map or where there is none.
int32_t formation_set_at_tile(int32_t x, int32_t y);

// The menu as it opens: its rows, the set shown (0 in any mode and where
// there is no set) and the cursor, which returns to the row last left when
// the same set is shown again.
struct FormationTestMenu {
  MenuDef menu;
  MenuState state;
  int32_t set = 0;
};
void open_formation_test_menu(FormationTestMenu& m, bool all);
// The row the cursor was on when the menu was left (kept for the next
// opening), and the set it belongs to.
void leave_formation_test_menu(const FormationTestMenu& m);
// The formation number of row index (-1 for a header row or outside).
int32_t formation_test_row_formation(const FormationTestMenu& m, int32_t index);
