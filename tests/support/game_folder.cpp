/*
 * Ties the log folder, working folder and lump prefix to one object's lifetime: the constructor
 * clears old state and then points them at the test's folder, and the destructor closes files
 * before it clears the paths.
 */
#include "support/game_folder.h"

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "storage/filelayer.h"
#include "support/core_state_hooks.h"

GameInFolder::GameInFolder(const std::string& folder) {
  // Both resets come before the assignments below, so that they cannot undo them.
  reset_debug_log_state();
  reset_error_reporter_state();
  set_message_fallback_waits_for_tests(false);
  debug_in_startup = false;
  log_dir = folder + "/";
  workingdir = folder + "/";
  game_lump_prefix = folder + "/game";
}

GameInFolder::~GameInFolder() {
  really_close_lazy_files();   // no handle may outlive the folder
  game_lump_prefix.clear();
  workingdir.clear();
  reset_error_reporter_state();
  reset_debug_log_state();
}
