/*
 * Turns the enemies of a battle formation into one line of text. The ids of a loaded formation are
 * first copied into a plain array, equal ids are then counted, and each distinct id is written
 * once with the name that the passed function gives.
 */
#include "debug/describe_formation.h"

#include <string>
#include <utility>
#include <vector>

#include "gamedata/enemy_records.h"

std::string formation_enemy_name(int32_t enemy) { return enemy_name(enemy, true); }

std::string describe_formation(const FormationEnemies& enemies, const std::function<std::string(int32_t)>& name_of) {
  // Distinct enemies in the order of first appearance, with their counts.
  std::vector<std::pair<int32_t, int32_t>> counted;
  for (int32_t e : enemies) {
    if (e < 0) continue;
    bool found = false;
    for (auto& [id, count] : counted)
      if (id == e) {
        ++count;
        found = true;
      }
    if (!found) counted.emplace_back(e, 1);
  }
  std::string text;
  for (const auto& [id, count] : counted) {
    std::string name;
    // Spaces separate the entries, so those inside a name are dropped: ids 3, 3, 5 with "Big Bat"
    // and an empty name give "BigBat*2 Enemy5".
    for (char c : name_of(id))
      if (c != ' ') name += c;
    if (name.empty()) name = "Enemy" + std::to_string(id);
    if (!text.empty()) text += " ";
    text += name;
    if (count != 1) text += "*" + std::to_string(count);
  }
  return text;
}

std::string describe_formation(const Formation& form) { return describe_formation_with(form, formation_enemy_name); }

std::string describe_formation_with(const Formation& form, const std::function<std::string(int32_t)>& name_of) {
  FormationEnemies enemies{};
  for (size_t i = 0; i < enemies.size(); ++i) enemies[i] = form.slots[i].id;
  return describe_formation(enemies, name_of);
}
