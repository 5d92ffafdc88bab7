// The enemy definition's values by name. EnemyDef (gamedata) keeps them by
// stored position; battles read and change them through these accessors.
#pragma once
#include <cstdint>

#include "core/needs_gamedata.h"

namespace foe {

// Steal settings: availability (below 0 nothing, 0 once, above 0 always),
// the common and the rare item with their chances in percent.
inline int32_t& steal_item(EnemyDef& e) { return e.value(1); }
inline int32_t& steal_rate(EnemyDef& e) { return e.value(2); }
inline int32_t& rare_steal_item(EnemyDef& e) { return e.value(3); }
inline int32_t& rare_steal_rate(EnemyDef& e) { return e.value(4); }
inline int32_t& steal_availability(EnemyDef& e) { return e.value(5); }
// Rewards.
inline int32_t& item(EnemyDef& e) { return e.value(6); }
inline int32_t& item_chance(EnemyDef& e) { return e.value(7); }
inline int32_t& rare_item(EnemyDef& e) { return e.value(8); }
inline int32_t& rare_item_chance(EnemyDef& e) { return e.value(9); }
inline int32_t& gold(EnemyDef& e) { return e.value(10); }
inline int32_t& exp(EnemyDef& e) { return e.value(11); }
// Dissolves (type + 1, 0 default) and their lengths; death sound; cursor.
inline int32_t& death_dissolve(EnemyDef& e) { return e.value(12); }
inline int32_t& death_time(EnemyDef& e) { return e.value(13); }
inline int32_t& appear_dissolve(EnemyDef& e) { return e.value(14); }
inline int32_t& appear_time(EnemyDef& e) { return e.value(15); }
inline int32_t& death_sound(EnemyDef& e) { return e.value(16); }
inline int32_t& cursor_x(EnemyDef& e) { return e.value(17); }
inline int32_t& cursor_y(EnemyDef& e) { return e.value(18); }
inline int32_t& picture(EnemyDef& e) { return e.value(19); }
inline int32_t& palette(EnemyDef& e) { return e.value(20); }
inline int32_t& picture_size(EnemyDef& e) { return e.value(21); }
// Stats 0..11 (0 HP).
inline int32_t& stat(EnemyDef& e, int s) { return e.value(s >= 0 && s < 12 ? 22 + s : -1); }
// Spawning: how many, on death, on non-elemental death, when alone, on
// non-elemental hit (each enemy + 1), per element on hit, and whether one
// attack may spawn for several of its elements.
inline int32_t& spawn_count(EnemyDef& e) { return e.value(98); }
inline int32_t& spawn_on_death(EnemyDef& e) { return e.value(99); }
inline int32_t& spawn_on_non_elemental_death(EnemyDef& e) { return e.value(100); }
inline int32_t& spawn_when_alone(EnemyDef& e) { return e.value(101); }
inline int32_t& spawn_on_non_elemental_hit(EnemyDef& e) { return e.value(102); }
inline int32_t& spawn_on_element_hit(EnemyDef& e, int i) { return e.value(i >= 0 && i < 64 ? 103 + i : -1); }
inline int32_t& spawn_multiple_elements(EnemyDef& e) { return e.value(167); }
// Attack lists (attack + 1): normal, desperation, alone; 5 entries each.
inline int32_t& attack_list(EnemyDef& e, int list, int k) {
  return e.value(list >= 0 && list < 3 && k >= 0 && k < 5 ? 168 + 5 * list + k : -1);
}
// Counterattacks (attack + 1): per element, non-elemental, per harmed stat.
inline int32_t& elemental_counter(EnemyDef& e, int i) { return e.value(i >= 0 && i < 64 ? 183 + i : -1); }
inline int32_t& non_elemental_counter(EnemyDef& e) { return e.value(247); }
inline int32_t& stat_counter(EnemyDef& e, int s) { return e.value(s >= 0 && s < 12 ? 248 + s : -1); }
inline int32_t& death_attack(EnemyDef& e) { return e.value(260); }
// Definition bit b (54..68) of the enemy bit set.
inline int32_t& bit(EnemyDef& e, int b) {
  static constexpr int kPositions[15] = {261, 262, 263, 264, 265, 266, 267, 268, 269, 271, 272, 270, 273, 274, 275};
  return e.value(b >= 54 && b <= 68 ? kPositions[b - 54] : -1);
}
inline int32_t& player_control(EnemyDef& e) { return bit(e, 66); }
inline int32_t& turncoat(EnemyDef& e) { return bit(e, 67); }
inline int32_t& defector(EnemyDef& e) { return bit(e, 68); }

}  // namespace foe
