/*
 * Builds key recordings in a map ordered by tick and runs the player on them through a shell
 * command. The key helpers all end in key(), which appends to a tick's record, and the two bytes
 * functions turn the map into a recording. PlayerRun's constructor does the whole run: it writes
 * the input, waits for the command and reads the output files, so the results are ready when it
 * returns. Checkpoints are read from the folder on demand, so they must be fetched before the
 * object goes.
 */
#include "support/player_replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

#include "fixtures/input_recordings.h"

namespace fs = std::filesystem;

namespace test_support {

KeyRecording& KeyRecording::key(int tick, uint8_t scancode, uint8_t bits) {
  // The first use of a tick makes its record with the default length; later calls for the same
  // tick append in call order.
  ticks_[tick].keys.push_back({scancode, bits});
  return *this;
}

KeyRecording& KeyRecording::press(int tick, uint8_t scancode) {
  return key(tick, scancode, kPressed).key(tick + 1, scancode, kHeld).key(tick + 2, scancode, kUp);
}

KeyRecording& KeyRecording::presses(const std::vector<std::pair<int, uint8_t>>& at) {
  for (const auto& [tick, scancode] : at) press(tick, scancode);
  return *this;
}

KeyRecording& KeyRecording::tap(int tick, uint8_t scancode) {
  return key(tick, scancode, kPressed).key(tick + 1, scancode, kUp);
}

int KeyRecording::taps(int tick, uint8_t scancode, int count, int every) {
  for (int i = 0; i < count; ++i) tap(tick + i * every, scancode);
  // taps(10, k, 3, 3) taps at 10, 13 and 16 and returns 19, where the next keys can start.
  return tick + count * every;
}

KeyRecording& KeyRecording::hold(int from, int to, uint8_t scancode) {
  key(from, scancode, kPressed);
  // hold(5, 8, k) presses at 5, holds at 6 and 7 and lets go at 8.
  for (int t = from + 1; t < to; ++t) key(t, scancode, kHeld);
  return key(to, scancode, kUp);
}

KeyRecording& KeyRecording::chord(int from, int tick, int to, uint8_t held, uint8_t scancode) {
  // The held key is entered first, so in a tick that both keys share its change comes before the
  // tapped key's.
  hold(from, to, held);
  return tap(tick, scancode);
}

KeyRecording& KeyRecording::text(int tick, const std::string& typed) {
  ticks_[tick].text += typed;
  return *this;
}

KeyRecording& KeyRecording::tick_length(int from, int to, uint8_t ms) {
  for (int t = from; t <= to; ++t) ticks_[t].ms = ms;
  return *this;
}

KeyRecording& KeyRecording::mark(int tick) {
  // Indexing the map is enough to create the record.
  ticks_[tick];
  return *this;
}

std::string KeyRecording::bytes() const {
  std::vector<fixtures::RecordedTick> records;
  for (const auto& [t, rec] : ticks_) records.push_back({t, rec.ms, rec.keys, rec.text});
  return fixtures::input_recording_bytes(records);
}

std::string KeyRecording::bytes_every_tick(int last) const {
  std::vector<fixtures::RecordedTick> records;
  for (int t = 0; t <= last; ++t) {
    fixtures::RecordedTick r{t, kTickMs, {}, ""};
    // A tick without a record keeps the empty one made above, with the default length.
    if (auto it = ticks_.find(t); it != ticks_.end()) r = {t, it->second.ms, it->second.keys, it->second.text};
    records.push_back(r);
  }
  return fixtures::input_recording_bytes(records);
}

namespace {

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string opened again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A basic regular expression that matches text at the start of a line.
std::string line_start_pattern(const std::string& text) {
  std::string p = "^";
  for (char c : text) {
    // Characters special to grep are escaped so that they match themselves: "a.b" gives "^a\.b".
    if (std::string(".[]*^$\\").find(c) != std::string::npos) p += '\\';
    p += c;
  }
  return p;
}

void remove_checkpoints(const std::string& folder) {
  std::error_code ec;
  for (const std::string& name : checkpoints(folder)) fs::remove(name, ec);
}

// QUENDARO_KEEP_RUNS=FOLDER: the run's folder copied to FOLDER/<test>, then
// <test>-2 and on for a test's later runs.
void keep_run(const std::string& folder) {
  const char* keep = std::getenv("QUENDARO_KEEP_RUNS");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!keep || !*keep || !test) return;
  // Counts the runs of each test within this process, keyed by the name before a suffix is added.
  static std::map<std::string, int> runs;
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  if (const int n = ++runs[name]; n > 1) name += "-" + std::to_string(n);
  std::error_code ec;
  const fs::path to = fs::path(keep) / name;
  // Clears a copy left by an earlier process, so that old files do not mix with this run's.
  fs::remove_all(to, ec);
  fs::create_directories(to, ec);
  fs::copy(folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

}  // namespace

PlayerRun::PlayerRun(const fixtures::TempDir& folder, PlayerRunOptions o) : folder_(folder.path()) {
  remove_checkpoints(folder_);
  fs::create_directories(folder.at("tmp"));
  std::string env = "TMPDIR=" + shell_quoted(folder.at("tmp")) + " ";
  if (o.user_folders) {
    fs::create_directories(folder.at("cfg"));
    env += "HOME=" + shell_quoted(folder_) + " XDG_CONFIG_HOME=" + shell_quoted(folder.at("cfg")) + " ";
  }
  // The options go in unquoted, so the shell splits them into separate arguments.
  std::string args = o.options;
  if (o.autosnap > 0) args += " -autosnap " + std::to_string(o.autosnap);
  if (!o.keys.empty()) {
    fixtures::write_file_bytes(folder.at("R.qndkeys"), o.keys);
    args += " -replayinput R.qndkeys";
  }
  if (!o.game.empty()) args += " " + shell_quoted(o.game);
  // Without QUENDARO_GAME the program is looked up on the PATH. A relative path in it is resolved
  // after the cd into the folder.
  const char* game_program = std::getenv("QUENDARO_GAME");
  const std::string player = shell_quoted(game_program ? game_program : "quendaro-game") + " " + args +
                             " </dev/null >out.txt 2>err.txt";
  // The assignments in env stand before bash or timeout, and the player inherits them from there.
  std::string command = "cd " + shell_quoted(folder_) + " && " + env;
  if (o.until_checkpoints > 0 || o.until_lines > 0) {
    // A shell test that succeeds once the goal is reached; a checkpoint goal takes precedence over
    // a line goal.
    const std::string done =
        o.until_checkpoints > 0
            ? "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge " + std::to_string(o.until_checkpoints) + " ]"
            : "[ $(grep -c -e " + shell_quoted(line_start_pattern(o.until_prefix)) + " out.txt) -ge " +
                  std::to_string(o.until_lines) + " ]";
    // kill -0 sends nothing and only asks whether the player still runs. 3000 polls of 0.02 s make
    // the minute, 300 of 0.1 s the 30 seconds of grace. wait comes last so that the script exits
    // with the player's status, for example 143 when SIGTERM ended it.
    const std::string script =
        player + " & pid=$!; "
        "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do " + done + " && break; "
        "sleep 0.02; i=$((i+1)); done; "
        "kill -TERM $pid 2>/dev/null; "
        "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
        "kill -KILL $pid 2>/dev/null; wait $pid";
    fixtures::write_file_bytes(folder.at("run.sh"), script + "\n");
    command += "bash run.sh";
  } else {
    // When the time runs out, timeout makes the exit code 124.
    command += "timeout " + std::to_string(o.timeout_seconds) + " " + player;
  }
  run = run_command(command);
  out = read_file(folder.at("out.txt"));
  err = read_file(folder.at("err.txt"));
  log = read_file((o.log_folder.empty() ? folder_ : o.log_folder) + "/g_debug.txt");
  // Copied here because the destructor deletes the run's own files.
  keep_run(folder_);
}

PlayerRun::PlayerRun(PlayerRun&& other) noexcept
    : run(std::move(other.run)),
      out(std::move(other.out)),
      err(std::move(other.err)),
      log(std::move(other.log)),
      folder_(std::move(other.folder_)),
      owns_files_(other.owns_files_) {
  // Only one object may delete the files, so the moved-from one gives them up.
  other.owns_files_ = false;
}

PlayerRun::~PlayerRun() {
  if (!owns_files_) return;
  remove_checkpoints(folder_);
  std::error_code ec;
  // Which of these exist depends on the options; removing a missing one does no harm.
  for (const char* name : {"R.qndkeys", "run.sh", "out.txt", "err.txt"}) fs::remove(folder_ + "/" + name, ec);
}

// The :: is needed because this method hides the free function of the same name.
std::vector<std::string> PlayerRun::checkpoints() const { return ::checkpoints(folder_); }

std::vector<Picture> PlayerRun::frames() const {
  std::vector<Picture> pictures;
  for (const std::string& name : checkpoints()) pictures.push_back(load_bmp(name));
  return pictures;
}

std::vector<std::string> traces(const std::string& log) {
  std::vector<std::string> texts;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("TRACE: ");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + 7);
    // getline stops at "\n" and leaves the "\r" of a "\r\n" ending on the line.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> traced_values(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(" = ") != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace test_support
