/*
 * Gives tests the achievement module's own list by reference, and starts the Steam link from a
 * chosen library path.
 */
#include "support/savegame_state_hooks.h"

#include "savegame/achievements_state.h"
#include "savegame/steam_link_state.h"

const std::vector<AchievementRuntime>& achievement_runtimes() { return achievements_state::runtimes; }

bool steam_init_library_for_tests(const std::string& path) { return steam_link_state::start(path); }
