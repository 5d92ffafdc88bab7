// A hero's battle menu from the "battle_menus" node of its definition in
// "heroes.reld": any document gives a menu of known entry kinds.
#include "fuzz/fuzz_harness.h"

#include "battle/battle_menudef.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "gamedata/hero_defs.h"
#include "storage/reload.h"

// Takes the input as heroes.reld, loads hero 0 from it and builds that hero's battle menu, then
// checks the type of every item. The seed extends a sample hero's menus with an unknown node, an
// unusual kind, a captioned skip and an attack entry.
std::vector<std::string> fuzz_seeds() {
  using namespace Reload;
  Doc* doc = fixtures::new_document("heroes");
  HeroDef hero = fixtures::sample_hero(1);
  Node* menus = GetChildByName(hero.reld, "battle_menus");
  appendchildnode(menus, "foo");
  Node* bad = appendchildnode(appendchildnode(menus, "menu"), "kind");
  appendchildnode(bad, "spells", 9);
  Node* skip = appendchildnode(menus, "menu");
  appendchildnode(appendchildnode(skip, "kind"), "skip");
  appendchildnode(skip, "caption", "Wait");
  appendchildnode(appendchildnode(appendchildnode(menus, "menu"), "kind"), "attack", 3);
  fixtures::append_hero_node(DocumentRoot(doc), 0, hero);
  fixtures::TempDir tmp("qnd_fuzz_bmenus");
  fixtures::write_document(tmp.at("heroes.reld"), doc);
  FreeDocument(doc);
  return {fixtures::read_file_bytes(tmp.at("heroes.reld"))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Comes before the load because loadherodata is given no path and depends on the folders set
  // here.
  fuzz::game_in_scratch();
  // Grown only when too short, so that index 34 below exists.
  if (gen.size() < 500) gen.assign(500, 0);
  gen[34] = 5;   // attacks 0..5
  fuzz::scratch_file("heroes.reld", data, size);
  HeroDef def;
  loadherodata(def, 0);
  gam.hero[0].id = 0;
  MenuDef menu;
  populate_battle_menu_menudef(0, menu, def);
  // An out-of-range type would not crash by itself, so the trap turns it into a failure.
  for (const MenuDefItem* item : menu.items)
    if (item->type < battleMenuAttack || item->type > battleMenuSkip) __builtin_trap();
  fuzz::trim_log();
  return 0;
}
