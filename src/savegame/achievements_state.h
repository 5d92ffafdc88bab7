// Each achievement's progress as the running game holds it, shared with the
// module's tests.
#pragma once
#include <vector>

#include "savegame/achievements.h"

namespace achievements_state {

extern std::vector<AchievementRuntime> runtimes;

}  // namespace achievements_state
