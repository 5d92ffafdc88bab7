// Observers and starts of the save-game modules' state, for the tests: each
// reads what a module keeps to itself, or starts it from what a test gives.
#pragma once
#include <string>
#include <vector>

#include "savegame/achievements.h"

// Each achievement's progress as the running game holds it.
const std::vector<AchievementRuntime>& achievement_runtimes();

// steam_init with the library at this absolute path.
bool steam_init_library_for_tests(const std::string& path);
