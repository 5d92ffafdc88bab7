/*
 * Fills one set of player run options, with the caller's game, keys and snapshot interval
 * unchanged.
 */
#include "support_replays.h"

test_support::PlayerRunOptions replay_options(const std::string& game, const std::string& keys, int autosnap) {
  test_support::PlayerRunOptions o;
  o.game = game;
  o.options = "-autotest -runfast -print";
  o.keys = keys;
  o.autosnap = autosnap;
  o.user_folders = true;
  return o;
}
