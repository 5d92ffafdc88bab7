/*
 * Runs the opening steps in a fixed order, starting with the choice of path.
 */
#include "support/open_game_data.h"

#include "gamedata/game_opening.h"

void open_game_data(const std::string& path) {
  choose_game_path(path);
  load_game_general_data();
  make_game_lumps_available();
  set_game_prefix_and_title();
  check_game_format();
  load_game_font();
}
