// Tools of the debug menu that are not built yet: each says so once.
#include "core/standin.h"
#include "debug/debug_tools.h"
#include "debug/needs_battle.h"

void battle_formation_testing_menu(int32_t) { NOT_YET("battle_formation_testing_menu"); }
