// Commands that read and reset the battle data of the game: attack names and
// captions, enemy names, element damages and data words, and formations. During
// play enemies and formations live in working copies in the temporary folder,
// while the game's own lumps keep them as the game was made.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/enemy_records.h"
#include "gamedata/names.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/needs_battle.h"
#include "script/script_errors.h"
#include "script/world_checks.h"
#include "storage/folders.h"
#include "storage/records.h"

namespace {

int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }
std::string& plotstring(int32_t id) { return plotstrings[size_t(id)].text; }

void cmd_outside_battle_cure() {
  const int32_t attack = command_arg(0), target = command_arg(1), caster = command_arg(2);
  // The attack is given as its number; the check takes numbers plus one.
  if (!valid_attack_id(attack + 1)) return;
  if (!valid_party_slot(target) || !bounds_check_arg(caster, -1, kLastPartySlot, "hero party slot", "", serrBound))
    return;
  command_result = std::abs(outside_battle_attack(attack, caster, target));
}

// ---- Attacks ------------------------------------------------------------------------------

void cmd_attack_name() {
  const int32_t string = command_arg(0), attack = command_arg(1);
  if (!valid_plotstring(string, serrBound) || !valid_attack_id(attack)) return;
  AttackData data;
  load_attack_data(data, attack - 1);
  plotstring(string) = data.name;
  command_result = 1;
}

// The caption is the packed text at word 73 of the attack's joined record.
void cmd_attack_caption() {
  const int32_t string = command_arg(0), attack = command_arg(1);
  if (!valid_plotstring(string, serrBadOp) || !valid_attack_id(attack)) return;
  const std::string caption = readattackcaption(attack - 1);
  plotstring(string) = caption;
  command_result = 1;
}

// The three extra values are the words 353..355 of the record that the
// battle carries unchanged for scripts; they load at positions 230..232.
constexpr int kFirstExtraPosition = 230;

void cmd_attack_extra_value() {
  const int32_t attack = command_arg(0), number = command_arg(1);
  if (!valid_attack_id(attack) || !bounds_check_arg(number, 0, 2, "extra number", "", serrBadOp)) return;
  AttackData data;
  load_attack_data(data, attack - 1);
  command_result = data.value(kFirstExtraPosition + number);
}

// ---- Enemies ------------------------------------------------------------------------------

constexpr int kWorkingCopy = 1;
std::string enemy_copy_path() { return path_in_folder(tmpdir, "dt1.tmp"); }
// Word index of enemy's record, as a 1-based byte position.
int64_t enemy_word_position(int32_t enemy, int32_t index) {
  return int64_t(enemy) * getbinsize(11) + int64_t(index) * 2 + 1;
}

void cmd_enemy_element_damage() {
  const int32_t enemy = command_arg(0), element = command_arg(1);
  if (!valid_enemy_id(enemy)) return;
  if (!bounds_check_arg(element, 0, std::min(gen_word(89), 64) - 1, "element number", "", serrBound)) return;
  EnemyDef def;
  load_enemy_data(def, enemy, kWorkingCopy);
  command_result = round_saturate(double(def.element_damage[size_t(element)]) * 100);
}

void cmd_enemy_name() {
  const int32_t enemy = command_arg(0), string = command_arg(1);
  if (!valid_plotstring(string, serrBound)) return;
  plotstring(string) = valid_enemy_id(enemy) ? enemy_name(enemy, true) : std::string();
}

void cmd_set_enemy_name() {
  const int32_t enemy = command_arg(0), string = command_arg(1);
  if (!valid_enemy_id(enemy) || !valid_plotstring(string, serrBound)) return;
  writeenemyname(enemy, plotstring(string), kWorkingCopy);
}

void cmd_reset_enemy_data_word() {
  const int32_t enemy = command_arg(0), index = command_arg(1);
  if (!valid_enemy_id(enemy) || !bounds_check_arg(index, 0, 106, "data index", "", serrBadOp)) return;
  const int64_t pos = enemy_word_position(enemy, index);
  writeshort_to_file(enemy_copy_path(), pos, readshort_from_file(game_lump_prefix + ".dt1", pos));
}

void cmd_read_enemy_data() {
  const int32_t enemy = command_arg(0), index = command_arg(1);
  if (!valid_enemy_id(enemy) || !bounds_check_arg(index, 0, 106, "data index", "", serrBadOp)) return;
  command_result = readshort_from_file(enemy_copy_path(), enemy_word_position(enemy, index));
}

// A value out of the word's range is reported and written clamped.
void cmd_write_enemy_data() {
  const int32_t enemy = command_arg(0), index = command_arg(1), value = command_arg(2);
  if (!valid_enemy_id(enemy) || !bounds_check_arg(index, 0, 106, "data index", "", serrBadOp)) return;
  bounds_check_arg(value, -32768, 32767, "value", "", serrBound);
  writeshort_to_file(enemy_copy_path(), enemy_word_position(enemy, index), std::clamp(value, -32768, 32767));
  command_result = 0;
}

void cmd_reset_enemy_name() {
  const int32_t enemy = command_arg(0);
  if (valid_enemy_id(enemy)) writeenemyname(enemy, enemy_name(enemy, false), kWorkingCopy);
}

// ---- Formations ---------------------------------------------------------------------------

constexpr int kFormationWords = 40;
constexpr int kFormationSlots = 8;
using FormationRecord = std::array<int32_t, kFormationWords>;

// A formation record as the formation reader sees it and the writer puts it
// back: the unused fourth word of each slot and the last word are dropped and
// the frame count kept within 1 .. the number of backdrops. A record that
// cannot be read is an empty formation.
FormationRecord read_formation(const std::string& file, int32_t formation) {
  FormationRecord raw{}, rec{};
  if (!loadrecord(raw, file, kFormationWords, formation)) {
    debug("LoadFormation: invalid index " + std::to_string(formation));
    raw.fill(0);
  }
  for (int s = 0; s < kFormationSlots; ++s)
    for (int w = 0; w < 3; ++w) rec[size_t(4 * s + w)] = raw[size_t(4 * s + w)];
  rec[32] = raw[32];
  rec[33] = raw[33];
  const int32_t frames = std::max(std::min(int64_t(raw[34]) + 1, int64_t(gen_word(100))), int64_t(1));
  rec[34] = frames - 1;
  for (size_t w = 35; w <= 38; ++w) rec[w] = raw[w];
  return rec;
}
std::string formation_copy_path() { return path_in_folder(tmpdir, "for.tmp"); }

void cmd_reset_formation() {
  const int32_t formation = command_arg(0);
  if (!valid_formation_id(formation)) return;
  storerecord(read_formation(game_lump_prefix + ".for", formation), formation_copy_path(), kFormationWords, formation);
}

void cmd_reset_formation_slot() {
  const int32_t formation = command_arg(0), slot = command_arg(1);
  if (!valid_formation_slot(formation, slot)) return;
  const FormationRecord original = read_formation(game_lump_prefix + ".for", formation);
  FormationRecord rec = read_formation(formation_copy_path(), formation);
  for (int w = 0; w < 3; ++w) rec[size_t(4 * slot + w)] = original[size_t(4 * slot + w)];
  storerecord(rec, formation_copy_path(), kFormationWords, formation);
}

}  // namespace

void register_battle_data_commands() {
  register_command(304, cmd_outside_battle_cure);
  register_command(468, cmd_attack_name);
  register_command(526, cmd_attack_caption);
  register_command(755, cmd_attack_extra_value);
  register_command(543, cmd_enemy_element_damage);
  register_command(712, cmd_enemy_name);
  register_command(713, cmd_set_enemy_name);
  register_command(737, cmd_reset_enemy_data_word);
  register_command(738, cmd_reset_enemy_name);
  register_command(230, cmd_read_enemy_data);
  register_command(231, cmd_write_enemy_data);
  register_command(653, cmd_reset_formation);
  register_command(654, cmd_reset_formation_slot);
}
