// Battle menu definitions.
#include "battle/battle_menudef.h"

#include "core/needs_gamedata.h"

namespace {
constexpr int kGenBattleMenu = 236;
int32_t gen_at(int n) { return n < int(gen.size()) ? gen[size_t(n)] : 0; }
}  // namespace

void populate_battle_menu_menudef(int, MenuDef& menu, const HeroDef&) {
  init_battle_menudef(menu, gen_at(kGenBattleMenu) - 1);
}
