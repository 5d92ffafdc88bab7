/*
 * Builds a variant of the demo game by patching its lumps in memory, plays it with recorded keys
 * and picks values out of what the run printed. The new NPCs span two lumps, definitions in one
 * and placed instances in the other, so both edits number them from the same base. The text
 * helpers then take whole lines from a run's output and read single numbers out of them.
 */
#include "menus/support_demo_replay.h"

#include <cstdlib>
#include <sstream>

#include "fixtures/demo_game.h"
#include "fixtures/npc_lumps.h"

namespace demo_replay {

// Going through uint16_t keeps the sign out of the shift: -2 is stored as FE, then FF. The string
// must already reach past at + 1, since nothing here makes it longer.
void put_word(std::string& bytes, size_t at, int16_t value) {
  bytes[at] = char(uint16_t(value) & 0xFF);
  bytes[at + 1] = char(uint16_t(value) >> 8);
}

std::vector<fixtures::Lump> demo_with_npcs(int keeper_box, std::vector<fixtures::ScriptNode> setup) {
  fixtures::ScriptSource script;
  script.id = kSetupScript;
  script.name = "setup";
  script.root = fixtures::qs::do_(std::move(setup));
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({script});
  fixtures::NPCDefWords keeper = fixtures::new_npc_def_words(), reporter = fixtures::new_npc_def_words(),
                        setter = fixtures::new_npc_def_words();
  keeper[0] = 2;
  keeper[4] = int16_t(keeper_box);
  reporter[0] = 3;
  reporter[12] = fixtures::demo_report_script;
  setter[0] = 3;
  setter[12] = kSetupScript;
  for (fixtures::Lump& l : lumps) {
    if (l.name == "demo.n00") {
      // The records start after 7 bytes, which the patched lump already has, so they are cut off
      // here.
      const std::string added = fixtures::npc_def_bytes({keeper, reporter, setter}).substr(7);
      // In the demo's unused definitions, after its own.
      l.data.replace(7 + size_t(fixtures::demo_map0_npcs) * 38, added.size(), added);
    } else if (l.name == "demo.l00") {
      const int defs = fixtures::demo_map0_npcs;   // the demo's own come first
      const struct { int slot, x, y, def; } placed[] = {{defs, kStandX + 1, kStandY, defs},
                                                        {defs + 1, kStandX, kStandY + 1, defs + 1},
                                                        {defs + 2, kStandX, kStandY - 1, defs + 2}};
      for (const auto& p : placed) {
        const int16_t fields[4] = {int16_t(p.x), int16_t(p.y + 1), int16_t(p.def + 1), 2};
        // Each field is an array of 300 words, one array after the other: slot 2 of the second
        // field is at byte 7 + 302 * 2 = 611.
        for (int a = 0; a < 4; ++a) put_word(l.data, 7 + size_t(a * 300 + p.slot) * 2, fields[a]);
      }
    }
  }
  return lumps;
}

test_support::PlayerRun play_until_reports(const fixtures::TempDir& dir, const std::string& game,
                                           const std::string& input, int reports, const std::string& extra) {
  return test_support::PlayerRun(dir, {.game = game,
                                       .options = "-autotest -runfast -print " + extra,
                                       .keys = input,
                                       .user_folders = true,
                                       .until_prefix = "party: ",
                                       .until_lines = reports});
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

std::string line_starting(const std::string& text, const std::string& start) {
  const std::vector<std::string> lines = lines_starting(text, start);
  return lines.empty() ? std::string() : lines.front();
}

int report_value(const std::string& line, const std::string& name) {
  const std::string key = name + " = ";
  // The leading ", " stops a name from matching the tail of a longer one. In "hp = 3, gold = 12",
  // gold is found at 6, + 2 skips to the name, and the number is read from 15.
  size_t at = line.rfind(", " + key);
  at = at == std::string::npos ? (line.rfind(key, 0) == 0 ? 0 : std::string::npos) : at + 2;
  if (at == std::string::npos) return -99999;
  return std::atoi(line.c_str() + at + key.size());
}

}  // namespace demo_replay
