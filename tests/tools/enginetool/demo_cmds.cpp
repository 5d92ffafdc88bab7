// "enginetool make-game DIR": writes the demo game as DIR/demo.rpgdir and
// DIR/demo.rpg, the same bytes on every run.
#include <string>

#include "fixtures/demo_game.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_make_game(const EngineArgs& args) {
  if (!fixtures::write_demo_game(args[0])) return engine_fail("cannot write the demo game in " + args[0]);
  return 0;
}

const EngineCommand make_game_command(
    "make-game", "DIR  (the demo game as DIR/demo.rpgdir and DIR/demo.rpg)", 1, cmd_make_game);

}  // namespace
