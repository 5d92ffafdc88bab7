#include "debug/support_key_runs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "debug/support_demo_variants.h"
#include "fixtures/input_recordings.h"
#include "fixtures/script_assembler.h"

namespace fs = std::filesystem;

KeyPlan& KeyPlan::tap(int tick, uint8_t key) {
  at[tick].push_back({key, 7});
  at[tick + 1].push_back({key, 0});
  return *this;
}

KeyPlan& KeyPlan::chord(int from, int tick, int to, uint8_t held, uint8_t key) {
  hold(from, to, held);
  return tap(tick, key);
}

KeyPlan& KeyPlan::hold(int from, int to, uint8_t key) {
  at[from].push_back({key, 7});
  for (int t = from + 1; t < to; ++t) at[t].push_back({key, 1});
  at[to].push_back({key, 0});
  return *this;
}

int KeyPlan::taps(int tick, uint8_t key, int count, int every) {
  for (int i = 0; i < count; ++i) tap(tick + i * every, key);
  return tick + count * every;
}

std::string KeyPlan::bytes(int last) const {
  std::vector<fixtures::RecordedTick> recs;
  for (int t = 0; t <= last; ++t) {
    fixtures::RecordedTick r;
    r.tick = t;
    r.ms = 17;
    if (auto it = at.find(t); it != at.end()) r.keys = it->second;
    recs.push_back(r);
  }
  return fixtures::input_recording_bytes(recs);
}

RgbPicture load_rgb(const std::string& path) {
  const std::string b = read_file(path);
  auto u32 = [&](size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
           uint32_t(uint8_t(b[o + 3])) << 24;
  };
  RgbPicture p;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const size_t data = u32(10), header = u32(14);
  const int w = int(u32(18)), h = int(int32_t(u32(22))), bits = int(uint8_t(b[28]));
  if (w <= 0 || h <= 0 || (bits != 8 && bits != 24 && bits != 32)) return p;
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) / 4 * 4;
  if (b.size() < data + stride * size_t(h)) return p;
  p.w = w;
  p.h = h;
  p.bits = bits;
  p.px.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const size_t row = data + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t o = row + size_t(x) * size_t(bits / 8);
      if (bits == 8) o = 14 + header + 4 * size_t(uint8_t(b[row + size_t(x)]));
      p.px[size_t(y) * size_t(w) + size_t(x)] = u32(o) & 0xFFFFFF;
    }
  }
  return p;
}

Box changed_box(const RgbPicture& a, const RgbPicture& b) {
  if (a.w != b.w || a.h != b.h) return Box{0, 0, -1, -1};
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
  for (size_t i = 0; i < values.size(); ++i) body.push_back(setvar(lref(int32_t(i)), n(-99999)));
  body.push_back(while_(n(1), do_(loop)));
  fixtures::ScriptSource watcher;
  watcher.id = 1;
  watcher.name = "watcher";
  watcher.root = do_(body);
  watcher.locals = int32_t(values.size());
  watcher.strings = kTraced;
  fixtures::ScriptSet set;
  set.scripts.push_back(watcher);
  // The map's each-step and NPC scripts do nothing here.
  for (int32_t id : {2, 3}) {
    fixtures::ScriptSource idle;
    idle.id = id;
    idle.name = "idle" + std::to_string(id);
    set.scripts.push_back(idle);
  }
  return set;
}

}  // namespace

void DebugKeyRun::SetUp() { write_demo_variant(dir, watcher_scripts(), {}); }

void DebugKeyRun::play(const KeyPlan& plan, int last, const std::string& options) {
  fs::create_directories(dir.at("tmp"));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), plan.bytes(last + 40));
  const std::string player = std::getenv("QUENDARO_GAME");
  // The run ends once it has taken a checkpoint for every tick planned.
  const std::string script =
      "'" + player + "' " + options + " -autotest -runfast -autosnap 1 -replayinput R.qndkeys demo.rpgdir"
      " </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge " + std::to_string(last) + " ] && break; "
      "sleep 0.02; i=$((i+1)); done; kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' bash run.sh");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("checkpoint", 0) == 0) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) frames.push_back(load_rgb(name));
  log = read_file(dir.at("g_debug.txt"));
  // QUENDARO_KEEP_RUNS=FOLDER keeps each run's folder there, to look at.
  if (const char* keep = std::getenv("QUENDARO_KEEP_RUNS")) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    run_command("rm -rf '" + std::string(keep) + "/" + name + "' && mkdir -p '" + keep + "' && cp -r '" +
                dir.path() + "' '" + keep + "/" + name + "'");
  }
  ASSERT_GE(int(frames.size()), last) << log;
}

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
  const CommandRun r = run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' debug-captions '" +
                                   dir.at("demo.rpgdir") + "'");
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) out.push_back(line);
  return out;
}

int DebugKeyRun::caption_index(const std::string& caption) const {
  const std::vector<std::string> all = captions();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == caption) return int(i);
  ADD_FAILURE() << "no caption " << caption;
  return 0;
}

int DebugKeyRun::first_frame(int from, bool tool) const {
  for (int i = std::max(from, 0); i < int(frames.size()); ++i)
    if (!frames[size_t(i)].empty() && (frames[size_t(i)].bits != 8) == tool) return i;
  return -1;
}
