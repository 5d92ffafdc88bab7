// Stand-ins for menus, text boxes and the file browser, until they exist.
// Nothing can be drawn or chosen: draws log once, pickers and editors
// answer "cancelled" or "unchanged".
#include <atomic>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/standin.h"
#include "core/needs_menus.h"
#include "gamedata/needs_menus.h"
#include "menus/menu_activate.h"
#include "menus/shop_screens.h"
#include "menus/value_editors.h"
#include "script/needs_menus.h"
#include "game/needs_menus.h"

int bare_textbox_fullwidth(const std::string& text, int colour, int page, int y, bool shrink) {
  return bare_textbox(text, colour, page, y, -1, shrink, false, 1);
}

// ---- Party screens, pickers and shops: nothing to show, every picker cancels --------


// ---- What the built-in script commands ask of menus (script/needs_menus.h) ----------
// Menu items keep their script values in a plain list; until they carry an
// "extra" array of their own, scripts cannot reach one through an item handle.
TypedArray* script_menu_item_extra(int32_t, int32_t) {
  NOT_YET("script_menu_item_extra");
  return nullptr;
}

// ---- What the party code asks of the menus (game/needs_menus.h) ---------------------
// No naming screen or inn prompt exists yet: nothing is renamed, nobody pays.
// ---- The game-world commands' screens (script/needs_menus.h): nothing to pick or use --

