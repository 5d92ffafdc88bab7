// The player: "quendaro-game [options] [game]".
#include <clocale>

#include "core/errors.h"
#include "core/needs_game.h"

int main(int argc, char* argv[]) {
  // Text follows the user's locale, but numbers are always read and written
  // with a "." so that game data and logs mean the same everywhere.
  if (!std::setlocale(LC_ALL, "")) debugc(errError, "setlocale failed");
  std::setlocale(LC_NUMERIC, "C");
  start_up_sequence(argc, argv);
  exitprogram(false, 0);
}
