// The player: "quendaro-game [options] [game]".
#include "core/needs_game.h"
#include "game/device_setup.h"

int main(int argc, char* argv[]) {
  start_up_sequence(argc, argv);
  // Device set-up and a game, again after every game quit; the process ends
  // only through exitprogram.
  for (;;) {
    device_setup_and_choice();
    open_chosen_game();
  }
}
