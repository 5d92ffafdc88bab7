// The author's battle tools from outside.
// "enginetool formation-test GAME any|here [X Y]": the formation tester's
// rows for every formation of the game, or for the set under tile X, Y of
// the new game's map (the party's starting tile when not given), one a line
// as "row I formation=N disabled=0|1 caption=TEXT", then "cursor=N".
#include <cstdio>
#include <string>

#include "battle/formation_testing.h"
#include "battle/battle_state.h"
#include "game/caterpillar.h"
#include "gamedata/maps/map_lumps.h"
#include "tools/enginetool/battle_game.h"
#include "tools/enginetool/enginetool.h"

namespace {

constexpr int kGenStartX = 102;
constexpr int kGenStartY = 103;
constexpr int kGenStartMap = 104;

int cmd_formation_test(const EngineArgs& args) {
  const std::string& mode = args[1];
  if (mode != "any" && mode != "here") return engine_fail("not any or here: " + mode);
  if (args.size() != 2 && args.size() != 4) return engine_fail("give both X and Y, or neither");
  int x = 0, y = 0;
  if (args.size() == 4 && (!parse_battle_int(args[2], x) || !parse_battle_int(args[3], y)))
    return engine_fail("not a tile: " + args[2] + " " + args[3]);
  open_battle_game(args[0]);
  if (mode == "here") {
    loadmap_foemap(gen_word(kGenStartMap));
    if (args.size() != 4) {
      x = gen_word(kGenStartX);
      y = gen_word(kGenStartY);
    }
    herox(0) = x * 20;
    heroy(0) = y * 20;
  }
  FormationTestMenu m;
  open_formation_test_menu(m, mode == "any");
  for (size_t i = 0; i < m.menu.items.size(); ++i) {
    const MenuDefItem& item = *m.menu.items[i];
    std::printf("row %zu formation=%d disabled=%d caption=%s\n", i,
                int(formation_test_row_formation(m, int32_t(i))), item.disabled ? 1 : 0, item.caption.c_str());
  }
  std::printf("cursor=%d\n", int(m.state.pt));
  std::fflush(stdout);
  close_battle_game();
  return 0;
}

const EngineCommand formation_test_command(
    "formation-test", "GAME any|here [X Y]  (the formation tester's rows and cursor)", 2, cmd_formation_test);

}  // namespace
