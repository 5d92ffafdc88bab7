// Real key events through X: xdotool types into "enginetool keys" running in
// an Xvfb window, and the per-tick lines it prints are checked: a tap, a held
// arrow key with the engine's repeat, Alt+Return (one toggle, and Any Enter
// without Enter, Use, Menu or Cancel), and typed text with Caps
// Lock and Shift. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/os.h"
#include "xvfb_support.h"

namespace {

struct Tick {
  int elapsed = 0;
  std::vector<std::pair<int, int>> keys;   // code, bits
  std::string text;
  int bits(int code) const {
    for (auto& [c, b] : keys)
      if (c == code) return b;
    return 0;
  }
};

// The tick lines of the output, and how many full-screen changes it printed.
std::vector<Tick> parse_ticks(const std::string& path, int& fullscreen_changes) {
  std::vector<Tick> ticks;
  std::ifstream in(path);
  std::string line;
  fullscreen_changes = 0;
  while (std::getline(in, line)) {
    if (line.rfind("fullscreen ", 0) == 0) ++fullscreen_changes;
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    Tick t;
    size_t text_at = line.find(" text=\"");
    if (text_at == std::string::npos) continue;
    t.text = line.substr(text_at + 7, line.size() - text_at - 8);
    std::istringstream words(line.substr(0, text_at));
    words >> t.elapsed;
    std::string word;
    while (words >> word) {
      size_t eq = word.find('=');
      t.keys.emplace_back(std::stoi(word.substr(0, eq)), std::stoi(word.substr(eq + 1)));
    }
    ticks.push_back(t);
  }
  return ticks;
}

TEST(SdlKeysXvfb, TapHoldAltReturnAndTypedText) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_NE(tool, nullptr);
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sdlkeys_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  struct RemoveDir {   // after the server has gone: its pid file is in there
    std::filesystem::path dir;
    ~RemoveDir() { std::filesystem::remove_all(dir); }
  } remove_dir{dir};
  // The server takes a free display itself (see XvfbServer in
  // xvfb_support.h) and ends with the test.
  XvfbServer xvfb("1024x768x24", dir);
  ASSERT_TRUE(xvfb.ok());
  const std::string d = xvfb.display(), out = (dir / "keys.txt").string();
  const std::string xdo = "DISPLAY=" + d + " xdotool ";
  // The events, spaced so each lands in its own ticks.
  std::string script =
      "cd " + dir.string() + " && ("
      "DISPLAY=" + d + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \"" + tool +
      "\" keys 140 >" + out + " 2>keys.err & kpid=$!; "
      "for i in $(seq 100); do grep -q ready " + out + " && break; sleep 0.1; done; sleep 0.3; " +
      xdo + "key a; sleep 0.3; " +
      xdo + "keydown Up; sleep 1.3; " + xdo + "keyup Up; sleep 0.3; " +
      xdo + "key alt+Return; sleep 0.6; " +
      // Typed text is read once per tick against the Shift and lock state of
      // that tick, so Shift is held and the lock changes get ticks of their
      // own, as when a person types.
      xdo + "key Caps_Lock; sleep 0.3; " + xdo + "type h; sleep 0.2; " + xdo +
      "keydown Shift_L; sleep 0.2; " + xdo + "type i; sleep 0.2; " + xdo + "keyup Shift_L; sleep 0.3; " +
      xdo + "key Caps_Lock; sleep 0.3; " + xdo + "keydown Shift_L; sleep 0.2; " + xdo +
      "type a; sleep 0.2; " + xdo + "keyup Shift_L; " +
      "wait $kpid; exit 0)";
  ASSERT_EQ(std::system(script.c_str()), 0);

  int fullscreen_changes = 0;
  std::vector<Tick> ticks = parse_ticks(out, fullscreen_changes);
  ASSERT_GT(ticks.size(), 50u) << "see " << out;

  // The tap: its new-press bits once, never held.
  int tap_ticks = 0;
  for (const Tick& t : ticks)
    if (t.bits(30)) {
      ++tap_ticks;
      EXPECT_EQ(t.bits(30) & 6, 6);
    }
  EXPECT_GE(tap_ticks, 1);
  EXPECT_LE(tap_ticks, 2);   // the tap, and "A" typed at the end

  // The held arrow: a new press, then repeats counted by the ticks' own
  // elapsed time: the first after the 500 ms wait, then every 55 ms or so.
  size_t first = 0;
  while (first < ticks.size() && !ticks[first].bits(72)) ++first;
  ASSERT_LT(first, ticks.size());
  EXPECT_EQ(ticks[first].bits(72), 7);
  int held_ms = 0, repeats = 0, first_repeat_at = -1, max_tick = 0;
  for (size_t i = first + 1; i < ticks.size() && (ticks[i].bits(72) & 1); ++i) {
    held_ms += ticks[i].elapsed;
    max_tick = std::max(max_tick, ticks[i].elapsed);
    if (ticks[i].bits(72) == 3) {
      ++repeats;
      if (first_repeat_at < 0) first_repeat_at = held_ms;
    } else {
      EXPECT_EQ(ticks[i].bits(72), 1);
    }
  }
  ASSERT_GT(first_repeat_at, 0) << "no repeat";
  EXPECT_GE(first_repeat_at, 500);
  // The press tick's own time may count towards the wait.
  EXPECT_LE(first_repeat_at, 500 + 2 * max_tick);
  const int expected = (held_ms - 500) / 55 + 1;
  EXPECT_NEAR(repeats, expected, 2) << "held " << held_ms << " ms";

  // Alt+Return: one toggle. The press reaches the game as Any Enter only:
  // never as Enter (nor Use), and its Alt never as Menu or Cancel.
  EXPECT_EQ(fullscreen_changes, 1);
  int any_enter_presses = 0;
  for (const Tick& t : ticks) {
    EXPECT_EQ(t.bits(28) & 2, 0);
    EXPECT_EQ(t.bits(-6) & 2, 0);
    EXPECT_EQ(t.bits(-7) & 2, 0);
    EXPECT_EQ(t.bits(-9) & 2, 0);
    if (t.bits(120) & 4) ++any_enter_presses;
  }
  EXPECT_EQ(any_enter_presses, 1);

  // Text as typed: Caps Lock turns h, Shift under Caps Lock gives i.
  std::string text;
  for (const Tick& t : ticks) text += t.text;
  EXPECT_EQ(text, "aHiA");
}

}  // namespace
