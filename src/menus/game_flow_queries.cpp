// The menus and text boxes as the game flow sees them (game/needs_menus.h).
#include <string>

#include "game/needs_menus.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/textbox.h"

bool textbox_showing() { return txt.showing; }
bool textbox_backdrop_transparent() { return txt.box.backdrop_transparent != 0; }
bool textbox_all_printed() { return txt.fully_shown; }

bool top_menu_suspends_player() {
  // The negative test must precede the cast, which would turn -1 into a huge index.
  return topmenu >= 0 && size_t(topmenu) < menus.size() && menus[size_t(topmenu)] &&
         menus[size_t(topmenu)]->suspend_player != 0;
}

bool open_menu_prevents_main_menu() {
  // Looks through the whole stack, so a covered menu counts too.
  for (const auto& menu : menus)
    if (menu && menu->prevent_main_menu) return true;
  return false;
}

void start_game_menus(const std::string& folder) {
  // The names are simply joined on, so folder must end with a separator.
  menu_files.menus_file = folder + "menus.bin";
  menu_files.items_file = folder + "menuitem.bin";
  reset_menu_stack();
}
