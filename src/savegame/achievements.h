// Achievements: definitions read from the game's "achievements.reld",
// progress driven by tags, kept per saved game, rewarded on Steam when it is
// there and, for permanent achievements, in persist.reld. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Reload {
struct Node;
}

struct AchievementDefinition {
  int32_t id = 0;
  std::string name;
  int32_t type = 0;   // 0 flag, 1 count
  int64_t max_value = 0;
  int32_t progress_interval = 0;
  bool latching = false;
  std::vector<int32_t> tags;
  std::string steam_id;
};

struct AchievementRuntime {
  int32_t id = 0;
  int64_t value = 0;
  std::vector<int32_t> tags;   // conditions counted as seen
  bool rewarded = false;
};

// The achievements' log lines are written while this is 1: "-debug-achieve"
// sets it, the debug menu flips it.
extern uint8_t achievements_debug_logging;

void definitions_load(const std::string& path);
void achievements_reset_state();
void runtime_load(Reload::Node* node);
void runtime_save(Reload::Node* parent);
void achievement_tag_changed();
int32_t achievement_type_from_string(const std::string& text);
void achievements_debug(const std::string& message);
int achievements_definition_count();
void achievements_enqueue_platform_reset();
// Null (reported) for an index outside the definitions.
const AchievementDefinition* achievement_definition_by_index(int index);
