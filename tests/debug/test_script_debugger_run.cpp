// The script debugger in a player run on a variant of the demo game: the
// new-game script opens it with command 714 on a blank page; the replayed S
// presses step it one check point at a time (the script reads the clock
// twice, and the debugger's ticks between the two readings show that it
// stopped in between); V changes the pane; ESC leaves and the script loops
// on to its end. A script error's dialog opens it too, by its "Enter script
// debugger" choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "debug/support_demo_variants.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1, kS = 31, kV = 47, kDown = 80;

// A checkpoint screenshot of the tool screens' 32-bit pages: 24 or 32 bits
// per pixel, rows bottom up. Pixels as 0xRRGGBB; empty when it does not read.
struct TrueColourPicture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

TrueColourPicture load_true_colour_bmp(const std::string& path) {
  const std::string b = read_file(path);
  auto u32 = [&](size_t at) {
    return at + 4 <= b.size() ? uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                    uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24
                              : 0u;
  };
  TrueColourPicture p;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const int bits = int(uint8_t(b[28])) | int(uint8_t(b[29])) << 8;
  if (bits != 24 && bits != 32) return p;
  const int w = int(int32_t(u32(18))), h = int(int32_t(u32(22)));
  if (w <= 0 || h == 0 || w > 4096 || std::abs(h) > 4096) return p;
  const size_t row = (size_t(w) * size_t(bits / 8) + 3) / 4 * 4;
  const size_t data = u32(10);
  if (data + row * size_t(std::abs(h)) > b.size()) return p;
  p.w = w;
  p.h = std::abs(h);
  p.px.resize(size_t(p.w) * size_t(p.h));
  for (int y = 0; y < p.h; ++y) {
    const size_t src = data + row * size_t(h > 0 ? p.h - 1 - y : y);
    for (int x = 0; x < p.w; ++x) {
      const size_t at = src + size_t(x) * size_t(bits / 8);
      p.px[size_t(y) * size_t(p.w) + size_t(x)] =
          uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16;
    }
  }
  return p;
}

// A blank debugger page: the band across the top, nothing between the
// captions and the scripts list.
bool blank_debugger_page(const TrueColourPicture& p) {
  if (p.w != 320 || p.h != 200 || p.at(300, 5) == 0) return false;
  for (int y = 45; y < 90; ++y)
    for (int x = 0; x < 320; ++x)
      if (p.at(x, y) != 0) return false;
  return true;
}

}  // namespace

TEST(ScriptDebuggerRun, CommandOpensItAndStepsStopAtEachCheckPoint) {
  fixtures::TempDir dir{"qnd_debugger_run"};
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "new game";
  s.strings = {"apart", "loops"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  s.root = do_({cmd(714),
                writeglobal(n(8), cmd(273)),
                writeglobal(n(9), cmd(273)),
                cmd(466, {n(at[0]), sub(g(9), g(8))}),
                while_(lt(g(10), n(5)), do_({writeglobal(n(10), add(g(10), n(1))), wait(1)})),
                cmd(466, {n(at[1]), g(10)}),
                cmd(73)});
  set.scripts.push_back(s);
  fixtures::ScriptSource each_step;   // the demo map's each-step script
  each_step.id = 2;
  each_step.args = each_step.locals = 3;
  set.scripts.push_back(each_step);
  write_demo_variant(dir, set, {});
  // The four S presses stop before the first clock reading, before its
  // writeglobal, before the second reading and before its writeglobal:
  // twenty ticks of 55 ms lie between the readings. Then the panes, ESC,
  // and ESC on the title.
  const CommandRun run = run_demo_variant(
      dir, "-autotest -runfast -autosnap 1",
      key_presses({{20, kEnter}, {60, kS}, {70, kS}, {80, kS}, {90, kS}, {100, kV}, {110, kV}, {120, kEsc},
                   {220, kEsc}, {240, kEsc}, {260, kEsc}}));
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(run.exit_code, 0) << log << read_file(dir.at("err.txt"));

  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex("TRACE: apart = (-?\\d+)"))) << log;
  EXPECT_GE(std::stoi(m[1].str()), 500) << "the debugger stopped between the two readings";
  EXPECT_NE(log.find("TRACE: loops = 5"), std::string::npos) << "after ESC the script goes on";

  // Checkpoints while it is open show it on a blank page; V changed what it shows.
  std::set<std::vector<uint32_t>> debugger_screens;
  int blank = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("checkpoint", 0) != 0) continue;
    const TrueColourPicture p = load_true_colour_bmp(entry.path().string());
    if (blank_debugger_page(p)) ++blank;
    if (p.w == 320 && p.h == 200 && p.at(300, 5) != 0 && p.at(160, 25) == 0) debugger_screens.insert(p.px);
  }
  EXPECT_GE(blank, 20) << "ticks in the debugger write checkpoints of its page";
  EXPECT_GE(debugger_screens.size(), 3u) << "Source, Vars and Globals panes";
}

TEST(ScriptDebuggerRun, TheErrorDialogsDebuggerChoiceOpensIt) {
  fixtures::TempDir dir{"qnd_debugger_run_err"};
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "new game";
  s.strings = {"after"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  // Running a game named by string 300 is a major error, always shown.
  s.root = do_({cmd(620, {n(300)}), cmd(466, {n(at[0]), n(7)}), cmd(73)});
  set.scripts.push_back(s);
  fixtures::ScriptSource each_step;
  each_step.id = 2;
  each_step.args = each_step.locals = 3;
  set.scripts.push_back(each_step);
  write_demo_variant(dir, set, {});
  // The dialog's choices: Ignore once, Ignore permanently, Hide all major
  // error messages, Hide all script errors, Stop this script, Enter script
  // debugger. Five Downs and Enter, ESC in the debugger, then off the title.
  const CommandRun run = run_demo_variant(
      dir, "-autotest -runfast -autosnap 1",
      key_presses({{20, kEnter}, {40, kDown}, {44, kDown}, {48, kDown}, {52, kDown}, {56, kDown}, {60, kEnter},
                   {90, kEsc}, {200, kEsc}, {220, kEsc}, {240, kEsc}}));
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(run.exit_code, 0) << log << read_file(dir.at("err.txt"));
  EXPECT_NE(log.find("Scripterr(errlvl=6 major error)"), std::string::npos) << log;
  EXPECT_EQ(log.find("no one to answer"), std::string::npos) << log;
  EXPECT_NE(log.find("TRACE: after = 7"), std::string::npos) << "after ESC the script goes on";
  int blank = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("checkpoint", 0) != 0) continue;
    if (blank_debugger_page(load_true_colour_bmp(entry.path().string()))) ++blank;
  }
  EXPECT_GE(blank, 10) << "the debugger was open on a blank page\n" << log;
}
