// A recording made from real key events: xdotool types into
// "enginetool keys-record" running in an Xvfb window, and "keys-dump" of the
// file shows what was typed: a tap, a held arrow key stored on every tick it
// is down, and the text. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/os.h"
#include "support/test_files.h"

namespace {

bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Record {
  int tick = 0;
  std::vector<std::pair<int, int>> keys;
  std::string text;
  bool has(int code) const {
    for (auto& [c, b] : keys)
      if (c == code) return true;
    return false;
  }
  int bits(int code) const {
    for (auto& [c, b] : keys)
      if (c == code) return b;
    return -1;
  }
};

std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// "tick=T ms=M keys=C:B,... text=HEX" lines.
std::vector<Record> parse_dump(const std::string& dump) {
  std::vector<Record> records;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("tick=", 0) != 0) continue;
    Record r;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
      if (key == "tick") r.tick = std::stoi(value);
      if (key == "text") r.text = unhex(value);
      if (key == "keys") {
        std::istringstream pairs(value);
        std::string pair;
        while (std::getline(pairs, pair, ',')) {
          const size_t colon = pair.find(':');
          r.keys.emplace_back(std::stoi(pair.substr(0, colon)), std::stoi(pair.substr(colon + 1)));
        }
      }
    }
    records.push_back(r);
  }
  return records;
}

TEST(KeysRecordXvfb, ADumpOfARecordingShowsTheTypedKeysAndText) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_NE(tool, nullptr);
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("keysrec_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  struct RemoveDir {
    std::filesystem::path dir;
    ~RemoveDir() { std::filesystem::remove_all(dir); }
  } remove_dir{dir};
  int display = 60 + get_process_id() % 200;
  for (; display < 400; ++display)
    if (!std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) break;
  const std::string d = ":" + std::to_string(display), out = (dir / "rec.out").string();
  const std::string xdo = "DISPLAY=" + d + " xdotool ";
  // -noreset: SDL opens, closes and reopens the display while starting, and
  // an X server resets itself when its last client leaves.
  const std::string script =
      "cd " + dir.string() + " && (Xvfb " + d +
      " -screen 0 1024x768x24 -nolisten tcp -noreset >xvfb.log 2>&1 & "
      "xpid=$!; for i in $(seq 100); do " + xdo +
      "getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done; "
      "DISPLAY=" + d + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \"" + tool +
      "\" keys-record 90 rec.qndkeys >" + out + " 2>rec.err & kpid=$!; "
      "for i in $(seq 100); do grep -q ready " + out + " && break; sleep 0.1; done; sleep 0.3; " +
      xdo + "key a; sleep 0.3; " + xdo + "keydown Right; sleep 0.6; " + xdo + "keyup Right; sleep 0.3; " +
      xdo + "type h; sleep 0.2; " + xdo + "type i; " +
      "wait $kpid; kill $xpid; wait $xpid; exit 0)";
  ASSERT_EQ(std::system(script.c_str()), 0);
  ASSERT_NE(read_file(out).find("ticks=90"), std::string::npos)
      << read_file(out) << read_file(dir / "rec.err");

  CommandRun dump = run_command("cd '" + dir.string() + "' && '" + tool +
                                "' keys-dump rec.qndkeys 2>dump.err </dev/null");
  ASSERT_EQ(dump.exit_code, 0) << read_file(dir / "dump.err");
  ASSERT_EQ(dump.out.rfind("version=4\nseed=", 0), 0u) << dump.out;
  const std::vector<Record> records = parse_dump(dump.out);
  ASSERT_FALSE(records.empty()) << dump.out;

  // Ticks only grow, and are within the ticks recorded.
  for (size_t i = 1; i < records.size(); ++i) EXPECT_GT(records[i].tick, records[i - 1].tick);
  EXPECT_LT(records.back().tick, 90);

  // The tap of "a" (scancode 30): its press with its text, its release on
  // the next tick.
  size_t tap = 0;
  while (tap < records.size() && !(records[tap].has(30) && records[tap].bits(30) != 0)) ++tap;
  ASSERT_LT(tap, records.size()) << dump.out;
  EXPECT_EQ(records[tap].text, "a");
  ASSERT_LT(tap + 1, records.size());
  EXPECT_EQ(records[tap + 1].tick, records[tap].tick + 1);
  EXPECT_EQ(records[tap + 1].bits(30), 0);

  // The held arrow (scancode 77): a record on every tick from the press to
  // the release, the release storing 0.
  size_t press = 0;
  while (press < records.size() && !(records[press].has(77) && records[press].bits(77) != 0)) ++press;
  ASSERT_LT(press, records.size()) << dump.out;
  size_t release = press + 1;
  while (release < records.size() && records[release].bits(77) != 0) {
    EXPECT_EQ(records[release].tick, records[release - 1].tick + 1);
    ++release;
  }
  ASSERT_LT(release, records.size());
  EXPECT_EQ(records[release].bits(77), 0);
  EXPECT_EQ(records[release].tick, records[release - 1].tick + 1);
  EXPECT_GE(records[release].tick - records[press].tick, 10);   // about 0.6 s at 30 a second

  std::string text;
  for (const Record& r : records) text += r.text;
  EXPECT_EQ(text, "ahi");
}

}  // namespace
