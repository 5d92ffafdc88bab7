#include "menus/support_demo_replay.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/npc_lumps.h"

namespace fs = std::filesystem;

namespace demo_replay {

namespace {
void put_word(std::string& bytes, size_t at, int16_t value) {
  bytes[at] = char(uint16_t(value) & 0xFF);
  bytes[at + 1] = char(uint16_t(value) >> 8);
}
}  // namespace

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
      l.data += fixtures::npc_def_bytes({keeper, reporter, setter}).substr(7);
    } else if (l.name == "demo.l00") {
      const int defs = 7;   // the demo's own, 0-6
      const struct { int slot, x, y, def; } placed[] = {{7, kStandX + 1, kStandY, defs},
                                                        {8, kStandX, kStandY + 1, defs + 1},
                                                        {9, kStandX, kStandY - 1, defs + 2}};
      for (const auto& p : placed) {
        const int16_t fields[4] = {int16_t(p.x), int16_t(p.y + 1), int16_t(p.def + 1), 2};
        for (int a = 0; a < 4; ++a) put_word(l.data, 7 + size_t(a * 300 + p.slot) * 2, fields[a]);
      }
    }
  }
  return lumps;
}

std::string presses(const std::vector<std::pair<int, uint8_t>>& at) {
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : at) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

std::string play_until_reports(const fixtures::TempDir& dir, const std::string& game, const std::string& input,
                               int reports, const std::string& extra) {
  fs::create_directories(dir.at("tmp"));
  fs::create_directories(dir.at("cfg"));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), input);
  const std::string script =
      "HOME='" + dir.path() + "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' '" + std::getenv("QUENDARO_GAME") +
      "' -autotest -runfast -print " + extra + " -replayinput R.qndkeys '" + game +
      "' </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "[ $(grep -c '^party: ' out.txt) -ge " + std::to_string(reports) + " ] && break; sleep 0.02; i=$((i+1)); done; "
      "kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid; [ -n \"$QND_KEEP\" ] && cp checkpoint* \"$QND_KEEP\"/ ; true";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' bash run.sh");
  return read_file(dir.at("out.txt"));
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) out.push_back(line);
  return out;
}

int report_value(const std::string& line, const std::string& name) {
  const std::string key = name + " = ";
  size_t at = line.rfind(", " + key);
  at = at == std::string::npos ? (line.rfind(key, 0) == 0 ? 0 : std::string::npos) : at + 2;
  if (at == std::string::npos) return -99999;
  return std::atoi(line.c_str() + at + key.size());
}

}  // namespace demo_replay
