// The commands that open the game's built-in screens: shops, status, spells,
// items, equipment, the party's order and team, the minimap.
#include <cstdint>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "script/command_support.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_menus.h"
#include "script/script_profiling.h"

namespace {

// Opens the built-in screens for scripts, running all but the shop through untimed. The hero
// screens need a slot from 0 to 3 whose hero id is 0 or more; otherwise nothing opens and no error
// is raised.
bool hero_in_slot(int32_t slot) { return slot >= 0 && slot <= 3 && gam.hero[size_t(slot)].id >= 0; }

void cmd_useshop() {
  const int32_t shop = command_arg(0);
  // gen[97] is the highest shop accepted, itself included. The size test must come first, so a
  // short gen opens no shop.
  if (shop >= 0 && gen.size() > 97 && shop <= gen[97]) script_shop_screen(shop);
}

void cmd_statusscreen() {
  const int32_t slot = command_arg(0);
  if (hero_in_slot(slot)) untimed([&] { script_status_screen(slot); });
}

void cmd_showminimap() { untimed([] { script_minimap_screen(); }); }

void cmd_spellsmenu() {
  const int32_t slot = command_arg(0);
  if (hero_in_slot(slot)) untimed([&] { script_spells_screen(slot); });
}

void cmd_itemsmenu() {
  int32_t box = 0;
  untimed([&] { box = script_item_screen(); });
  // The text box is requested only after the item screen has closed; 0 or less means none.
  if (box > 0) request_textbox(box);
}

void cmd_equipmenu() {
  int32_t slot = command_arg(0);
  // Leaving out the second argument allows switching.
  const bool allow_switching = command_argc < 2 || command_arg(1) != 0;
  // -1 picks the first occupied slot, and the loop ends as soon as slot changes. If all four are
  // empty it stays -1, which hero_in_slot then refuses.
  if (slot == -1) {
    for (int32_t s = 0; s <= 3 && slot == -1; ++s)
      if (hero_in_slot(s)) slot = s;
  }
  if (hero_in_slot(slot)) untimed([&] { script_equip_screen(slot, allow_switching); });
}

void cmd_ordermenu() { untimed([] { script_party_order_screen(false); }); }
void cmd_teammenu() { untimed([] { script_party_order_screen(true); }); }

}  // namespace

void register_screen_commands() {
  register_command(37, cmd_useshop);
  register_command(150, cmd_statusscreen);
  register_command(151, cmd_showminimap);
  register_command(152, cmd_spellsmenu);
  register_command(153, cmd_itemsmenu);
  register_command(154, cmd_equipmenu);
  register_command(157, cmd_ordermenu);
  register_command(158, cmd_teammenu);
}
