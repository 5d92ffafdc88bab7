// Real key events through X for the framebuffer back end: one xdotool script
// typed into "enginetool keys ... -gfx sdl" and "-gfx fb" gives the same key
// states once the times are dropped and repeated lines merged; and the
// framebuffer back end's own rules: the keypad under Num Lock, Alt on both
// sides, Alt+Return held over many polls, and Alt+F4. Skipped when Xvfb or
// xdotool are missing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xvfb_support.h"

namespace {

struct KeysRun {
  std::vector<std::string> lines;   // key states per tick, times dropped, repeats merged
  std::string text;                 // all typed text
  int ticks = 0;
  int fullscreen_changes = 0;
  bool any(int code) const {
    for (const std::string& l : lines)
      if ((" " + l + " ").find(" " + std::to_string(code) + "=") != std::string::npos) return true;
    return false;
  }
};

// The codes that differ by design: Caps Lock and Num Lock read as held while
// on in one back end and as the key in the other; Scroll Lock likewise; the
// framebuffer library does not tell the right Alt and Ctrl from the left.
// So do the keypad's slash and Enter, which it reports as the main keys.
const std::set<int> kNotCompared = {58, 69, 70, 99, 101, 102, 103};

KeysRun parse(const std::string& path) {
  KeysRun run;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("fullscreen ", 0) == 0) ++run.fullscreen_changes;
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    size_t text_at = line.find(" text=\"");
    if (text_at == std::string::npos) continue;
    ++run.ticks;
    run.text += line.substr(text_at + 7, line.size() - text_at - 8);
    std::istringstream words(line.substr(0, text_at));
    std::string word, kept;
    words >> word;   // the tick's time
    while (words >> word) {
      int code = std::stoi(word.substr(0, word.find('=')));
      if (kNotCompared.count(code)) continue;
      kept += (kept.empty() ? "" : " ") + word;
    }
    if (run.lines.empty() || run.lines.back() != kept) run.lines.push_back(kept);
  }
  return run;
}

class FbKeysXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    dir_ = std::filesystem::temp_directory_path() / ("fbkeys_" + std::to_string(get_process_id()));
    std::filesystem::create_directories(dir_);
    xvfb_ = std::make_unique<XvfbServer>("1024x768x24", dir_);
    ASSERT_TRUE(xvfb_->ok());
  }
  void TearDown() override {
    xvfb_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Runs "keys TICKS -gfx NAME" while the xdotool commands of `script` run
  // (each "X" in it is replaced by the xdotool call).
  KeysRun run_keys(const std::string& backend, int ticks, const std::string& script) {
    const std::string out = (dir_ / ("keys_" + backend + ".txt")).string();
    const std::string xdo = "DISPLAY=" + xvfb_->display() + " xdotool ";
    std::string steps;
    for (char ch : script) steps += ch == 'X' ? xdo : std::string(1, ch);
    std::string cmd = "cd " + dir_.string() + " && (" + xvfb_->env() + "\"" + std::getenv("ENGINETOOL") +
                      "\" keys " + std::to_string(ticks) + " -gfx " + backend + " >" + out +
                      " 2>keys.err & kpid=$!; for i in $(seq 100); do grep -q ready " + out +
                      " && break; sleep 0.1; done; sleep 0.4; " + steps + "; wait $kpid; exit 0)";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return parse(out);
  }
  std::filesystem::path dir_;
  std::unique_ptr<XvfbServer> xvfb_;
};

// Every key is held for a few polls (the framebuffer back end samples the
// keys every 15 ms) and for less than the engine's repeat wait.
std::string hold(const std::string& key) { return "X keydown " + key + "; sleep 0.15; X keyup " + key + "; sleep 0.25; "; }
// A key under Shift, Shift itself held well under the repeat wait too.
std::string shifted(const std::string& key) {
  return "X keydown Shift_L; sleep 0.1; X keydown " + key + "; sleep 0.12; X keyup " + key +
         "; sleep 0.1; X keyup Shift_L; sleep 0.25; ";
}

TEST_F(FbKeysXvfb, SameKeyStatesAsTheSdlBackEnd) {
  std::string script;
  for (const char* k : {"z", "1", "0", "Up", "Left", "Down", "Right", "Escape", "Return", "space", "F1", "F5",
                        "F12", "Shift_L", "Control_L", "Alt_L"})
    script += hold(k);
  script += shifted("b");
  // Typed text with Caps Lock and Shift, each key held as a person types.
  script += hold("a") + hold("Caps_Lock") + hold("h") + shifted("i") + hold("Caps_Lock") + shifted("a") + "sleep 0.3";
  const KeysRun sdl = run_keys("sdl", 450, script);
  const KeysRun fb = run_keys("fb", 450, script);
  ASSERT_GT(sdl.ticks, 100);
  ASSERT_GT(fb.ticks, 100);
  std::string all;
  for (size_t i = 0; i < std::max(fb.lines.size(), sdl.lines.size()); ++i)
    all += (i < fb.lines.size() ? fb.lines[i] : "-") + " | " + (i < sdl.lines.size() ? sdl.lines[i] : "-") + "\n";
  SCOPED_TRACE("fb | sdl\n" + all + "ticks " + std::to_string(fb.ticks) + " " + std::to_string(sdl.ticks));
  EXPECT_EQ(fb.lines, sdl.lines);
  EXPECT_EQ(fb.text, sdl.text);
  EXPECT_NE(fb.text.find("aHiA"), std::string::npos) << fb.text;
  for (int code : {30, 44, 2, 11, 72, 75, 80, 77, 1, 28, 57, 59, 63, 88, 42, 97, 29, 56, 48}) EXPECT_TRUE(fb.any(code)) << code;
}

TEST_F(FbKeysXvfb, KeypadNumLockAltAltReturnAndAltF4) {
  const std::string script =
      hold("KP_Up") + "X key Num_Lock; sleep 0.3; " + hold("KP_Up") + "X key Num_Lock; sleep 0.3; " + hold("KP_Up") +
      hold("Alt_L") +
      // Alt+Return held over many polls: one switch.
      "X keydown Alt_L; sleep 0.1; X keydown Return; sleep 0.8; X keyup Return; sleep 0.1; X keyup Alt_L; sleep 1.0; "
      "X keydown Alt_L; sleep 0.1; X keydown F4; sleep 0.15; X keyup F4; X keyup Alt_L";
  const KeysRun fb = run_keys("fb", 400, script);
  ASSERT_GT(fb.ticks, 20);
  std::string all;
  for (const std::string& l : fb.lines) all += l + "\n";
  SCOPED_TRACE(all);
  std::vector<std::string> keypad;
  for (const std::string& l : fb.lines)
    if (l.find("72=") != std::string::npos || l.find("105=") != std::string::npos) keypad.push_back(l);
  // Num Lock off, on, off: 72, then 105, then 72.
  ASSERT_GE(keypad.size(), 3u);
  EXPECT_EQ(keypad.front().find("105="), std::string::npos) << keypad.front();
  bool numlock_105 = false;
  for (const std::string& l : keypad)
    if (l.find("105=") != std::string::npos) {
      numlock_105 = true;
      EXPECT_EQ((" " + l).find(" 72="), std::string::npos) << l;
    }
  EXPECT_TRUE(numlock_105);
  EXPECT_NE(keypad.back().find("72="), std::string::npos);
  bool alt_both = false;
  for (const std::string& l : fb.lines)
    if (l.find("56=") != std::string::npos && l.find("98=") != std::string::npos) alt_both = true;
  EXPECT_TRUE(alt_both);
  EXPECT_EQ(fb.fullscreen_changes, 1);
  // Alt+F4 ends the run well before its 400 ticks.
  EXPECT_LT(fb.ticks, 300);
}

}  // namespace
