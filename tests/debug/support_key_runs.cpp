/*
 * Plays recorded keys into a demo game run by a watcher script, and turns the run's log and
 * checkpoints into data for tests. SetUp writes the game that play runs; play fills frames and
 * log, which traced and first_frame then search. captions and caption_index need only the game
 * directory, so a test can call them while still building its recording.
 */
#include "debug/support_key_runs.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "debug/support_demo_variants.h"
#include "fixtures/script_assembler.h"
#include "support/debug_captions.h"

Box changed_box(const RgbPicture& a, const RgbPicture& b) {
  if (a.w != b.w || a.h != b.h) return Box{0, 0, -1, -1};
  // The bounds start inverted, so the first differing pixel sets all four and x1 stays -1 when
  // none differs. Differences at (3, 5) and (7, 6) give box(3, 5, 5 x 2).
  int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return Box{};
  return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "box(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

namespace {

using namespace fixtures::qs;
using fixtures::ScriptNode;

const std::vector<std::string> kTraced = {"gen96", "pref", "x", "y", "tag2"};

// A value's index is also its local and its place in kTraced, so both lists must keep one order.
// The first mismatch in a pass refreshes and traces all the values, so one change normally gives
// one trace.
fixtures::ScriptSet watcher_scripts() {
  const std::vector<int32_t> at = fixtures::script_string_offsets(kTraced);
  const std::vector<ScriptNode> values = {cmd(147, {n(96)}), cmd(147, {n(101)}), cmd(43, {n(0)}), cmd(44, {n(0)}),
                                          cmd(12, {n(2)})};
  Nodes retrace;
  Nodes trace_args;
  for (size_t i = 0; i < values.size(); ++i) {
    retrace.push_back(setvar(lref(int32_t(i)), values[i]));
    trace_args.push_back(n(at[i]));
    trace_args.push_back(l(int32_t(i)));
  }
  retrace.push_back(cmd(466, trace_args));
  Nodes loop;
  for (size_t i = 0; i < values.size(); ++i) loop.push_back(if_(eq(values[i], l(int32_t(i))), {}, retrace));
  loop.push_back(wait(1));
  // NPCs stand still, so that a checkpoint differs from the last only
  // where a tool drew.
  Nodes body = {cmd(5)};
  // A start value the game should not hold makes the first pass trace the starting state.
  for (size_t i = 0; i < values.size(); ++i) body.push_back(setvar(lref(int32_t(i)), n(-99999)));
  body.push_back(while_(n(1), do_(loop)));
  fixtures::ScriptSource watcher;
  watcher.id = 1;
  watcher.name = "watcher";
  watcher.root = do_(body);
  watcher.locals = int32_t(values.size());
  watcher.strings = kTraced;
  return demo_scripts_with(watcher);
}

}  // namespace

void DebugKeyRun::SetUp() { write_demo_variant(dir, watcher_scripts(), {}); }

void DebugKeyRun::play(const KeyPlan& plan, int last, const std::string& options) {
  test_support::PlayerRunOptions o;
  o.game = "demo.rpgdir";
  o.options = options + " -autotest -runfast";
  // The recording outlasts the checkpoints asked for, so that it does not run out first.
  o.keys = plan.bytes_every_tick(last + 40);
  o.autosnap = 1;
  // The run ends once it has taken a checkpoint for every tick planned.
  o.until_checkpoints = last;
  const test_support::PlayerRun run(dir, o);
  for (const std::string& name : run.checkpoints()) frames.push_back(load_rgb(name));
  log = run.log;
  ASSERT_GE(int(frames.size()), last) << log;
}

// A change of one value traces them all, so neighbours in the result can be equal.
std::vector<int> DebugKeyRun::traced(const std::string& name) const {
  std::vector<int> out;
  std::istringstream lines(log);
  std::string line;
  const std::string key = name + " = ";
  while (std::getline(lines, line)) {
    const size_t trace = line.find("TRACE: ");
    if (trace == std::string::npos) continue;
    const size_t at = line.find(key, trace);
    if (at == std::string::npos) continue;
    out.push_back(std::atoi(line.c_str() + at + key.size()));
  }
  return out;
}

std::vector<std::string> DebugKeyRun::captions() const {
  return test_support::debug_menu_rows(dir.at("demo.rpgdir"));
}

int DebugKeyRun::caption_index(const std::string& caption) const {
  return test_support::debug_menu_row(dir.at("demo.rpgdir"), caption);
}

// A negative from counts as 0, so it never indexes before the first frame.
int DebugKeyRun::first_frame(int from, bool tool) const {
  for (int i = std::max(from, 0); i < int(frames.size()); ++i)
    if (!frames[size_t(i)].empty() && (frames[size_t(i)].bits != 8) == tool) return i;
  return -1;
}
