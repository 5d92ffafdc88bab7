// The player: "quendaro-game [options] [game]".
#include "core/early_setup.h"
#include "core/errors.h"
#include "core/needs_game.h"

int main(int argc, char* argv[]) {
  init_locale();
  start_up_sequence(argc, argv);
  exitprogram(false, 0);
}
