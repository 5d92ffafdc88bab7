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


// ---- Party screens, pickers and shops: nothing to show, every picker cancels --------


// The quit confirmation needs the party leader's walkabout: until the map
// world has one, the answer is "No".
void verify_quit() { NOT_YET("verify_quit"); }

// ---- What the party code asks of the menus (game/needs_menus.h) ---------------------
// No naming screen or inn prompt exists yet: nothing is renamed, nobody pays.
// ---- The game-world commands' screens (script/needs_menus.h): nothing to pick or use --

