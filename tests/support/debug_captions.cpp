/*
 * Runs the program named by the ENGINETOOL environment variable on a game and splits its output
 * into lines, so that a caption's position in the list is its row in the menu.
 */
#include "support/debug_captions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/test_files.h"

namespace test_support {

std::vector<std::string> debug_menu_rows(const std::string& game) {
  // ENGINETOOL must be set, since std::string cannot be built from null. The single quotes keep a
  // path with spaces one argument.
  const CommandRun r = run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' debug-captions '" + game + "'");
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) out.push_back(line);
  return out;
}

int debug_menu_row(const std::string& game, const std::string& caption) {
  const std::vector<std::string> all = debug_menu_rows(game);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == caption) return int(i);
  // ADD_FAILURE records the failure but does not leave the function, so the caller carries on with
  // row 0.
  ADD_FAILURE() << "no caption " << caption;
  return 0;
}

}  // namespace test_support
