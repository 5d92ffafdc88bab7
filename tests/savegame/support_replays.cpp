#include "support_replays.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fixtures/input_recordings.h"

namespace fs = std::filesystem;

std::string replay_presses(const std::vector<std::pair<int, uint8_t>>& at) {
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : at) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

CommandRun play_replay(const fixtures::TempDir& dir, const std::string& game, const std::string& input,
                       int autosnap) {
  fs::create_directories(dir.at("tmp"));
  fs::create_directories(dir.at("cfg"));
  std::string options = " -autotest -runfast -print";
  if (autosnap > 0) options += " -autosnap " + std::to_string(autosnap);
  if (!input.empty()) {
    fixtures::write_file_bytes(dir.at("R.qndkeys"), input);
    options += " -replayinput R.qndkeys";
  }
  return run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" + dir.path() +
                     "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' timeout 120 '" +
                     std::getenv("QUENDARO_GAME") + "'" + options + " '" + game + "' </dev/null 2>err.txt");
}

std::vector<std::string> traced_values(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(" = ") != std::string::npos) lines.push_back(line);
  return lines;
}

std::vector<std::string> traced_strings(const std::string& log) {
  std::vector<std::string> texts;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("TRACE: ");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + 7);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}
