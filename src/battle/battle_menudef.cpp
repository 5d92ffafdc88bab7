// Battle menu definitions.
#include "battle/battle_menudef.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"

namespace {
constexpr int kGenLastMenu = 80;
constexpr int kGenBattleMenu = 236;
int32_t gen_at(int n) { return n < int(gen.size()) ? gen[size_t(n)] : 0; }
}  // namespace

void init_battle_menudef(MenuDef& menu, int record) {
  if (record > gen_at(kGenLastMenu)) {
    debug("Bad battle menu " + std::to_string(record));
  } else if (record >= 0) {
    load_menu_def(menu_files, menu, record);
    return;
  }
  clear_menudef(menu);
  menu.offset.x = std::min(gen_at(194), 320) / 2 - 8;
  menu.offset.y = 5 - std::min(gen_at(195), 200) / 2;
  menu.anchor_horiz = 2;
  menu.anchor_vert = 0;
  menu.align_horiz = menu.align_vert = 1;
  menu.text_align = 0;
  menu.item_spacing = -2;
  menu.highlight_selection = -1;
  menu.min_chars = 10;
  menu.max_rows = 23;
  menu.border = -5;
}

void populate_battle_menu_menudef(int, MenuDef& menu, const HeroDef&) {
  init_battle_menudef(menu, gen_at(kGenBattleMenu) - 1);
}
