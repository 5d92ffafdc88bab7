// The game flow's speed goals.
//
// BM_MainLoopOnDemoMap: ticks of the main loop on map 0 of the demo game,
// headless, pacing off, beside BM_PresentSamePage, a loop that only shows
// the same page each tick on the same back end. Both report
// "frames_per_second" (goal for the main loop: at least 5 000).
//
// BM_StartUpToFirstTitleFrame: the player started on the demo game until
// its first title frame is shown (the second checkpoint screenshot of an
// unattended run), beside BM_StartDummyVideoAndPresent, a program that only
// starts SDL's dummy video driver and presents one page. Both report
// "ms_per_run" (goal for the player: under 100 ms); the player's line also
// carries "over_bare_present".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/backend_choice.h"
#include "backends/pacing.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/debuglog.h"
#include "core/os.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_flow.h"
#include "game/game_slices.h"
#include "game/needs_savegame.h"
#include "game/needs_script.h"
#include "gamedata/game_opening.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/surface.h"
#include "storage/folders.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/open_game_data.h"

namespace fs = std::filesystem;

namespace {

// Run as the bare peer program: start the dummy video, present a page, end.
struct BarePresentProgram {
  BarePresentProgram() {
    if (!std::getenv("QND_BENCH_PRESENT_ONE_PAGE")) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    reset_backend_choice();
    GfxBackendInfo* rec = lookup_gfx_backend("sdl");
    char info[512] = {};
    if (!rec || !load_gfx_backend(rec) || !gfx_init(PostTerminateSignal, "", info, 511)) std::_Exit(1);
    Surface* page = nullptr;
    gfx_surfaceCreate(320, 200, 0, 0, &page);
    BackendPalette palette;
    gfx_present(page, &palette);
    std::_Exit(0);
  }
} bare_present_program;

fixtures::TempDir& demo_dir() {
  static fixtures::TempDir dir("qnd_bench_flow");
  static bool written = fixtures::write_demo_game(dir.path());
  (void)written;
  return dir;
}

// The demo game opened as the player opens it, a new game started on map 0.
void open_demo_in_process() {
  headless_backend_install();
  reset_gfxstate_for_tests();
  reset_presentation_state();
  resolution = XYPair{320, 200};
  vpage_bitdepth = 8;
  use_speed_control = 0;
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  setfont(bits);
  mode_setup();
  log_dir = demo_dir().path() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(demo_dir().at("demo.rpgdir"));
  sprite_empty_cache();
  palette16_reload_cache();
  setfont(game_font_bits);
  load_global_npcs();
  load_script_names();
  load_qlp();
  read_srcfiles_txt();
  setup_game_slices();
  reset_game_state();
  load_master_and_uicolors(gen[78]);
  setdrawpalette(master_palette);
  init_new_game_state();
  start_new_game();
  enter_main_loop();
  main_loop_tick();   // the first tick runs the fade-in
}

void demo_open() {
  static bool opened = (open_demo_in_process(), true);
  (void)opened;
}

void BM_MainLoopOnDemoMap(benchmark::State& state) {
  demo_open();
  for (auto _ : state) benchmark::DoNotOptimize(main_loop_tick());
  state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainLoopOnDemoMap)->Unit(benchmark::kMicrosecond);

void BM_PresentSamePage(benchmark::State& state) {
  demo_open();
  for (auto _ : state) {
    setwait(speedcontrol, 0);
    setvispage(vpage, true);
    dowait();
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresentSamePage)->Unit(benchmark::kMicrosecond);

double bare_present_ms = 0;

// Runs argv to its end, or until `until` exists (then ends it); the time in ms.
double timed_run(const std::vector<std::string>& argv, const std::string& until) {
  if (!until.empty()) fs::remove(until);
  int error = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int pid = os_spawn_process(argv, "/dev/null", "/dev/null", error);
  if (pid < 0) return -1;
  int code = 0;
  double ms = -1;
  for (int i = 0; i < 200000; ++i) {
    if (!until.empty() && fs::exists(until)) break;
    if (os_wait_process(pid, 0, code, error) == 1) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      return until.empty() ? ms : -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  os_kill_process(pid, error);
  os_wait_process(pid, -1, code, error);
  return ms;
}

void BM_StartDummyVideoAndPresent(benchmark::State& state) {
  setenv("QND_BENCH_PRESENT_ONE_PAGE", "1", 1);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  double total = 0;
  for (auto _ : state) total += timed_run({self}, "");
  unsetenv("QND_BENCH_PRESENT_ONE_PAGE");
  bare_present_ms = total / double(state.iterations());
  state.counters["ms_per_run"] = bare_present_ms;
}
BENCHMARK(BM_StartDummyVideoAndPresent)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartUpToFirstTitleFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The demo game is written before TMPDIR points into this run's folder,
  // which is emptied between runs.
  (void)demo_dir();
  fixtures::TempDir run("qnd_bench_start");
  fs::create_directories(run.at("tmp"));
  // The player's temporary folders go into this run's folder; TMPDIR is put
  // back afterwards, since the folder goes with this repetition.
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved_tmpdir = old_tmpdir ? old_tmpdir : "";
  const bool had_tmpdir = old_tmpdir != nullptr;
  struct RestoreTmpdir {
    const std::string& value;
    bool had;
    ~RestoreTmpdir() { had ? setenv("TMPDIR", value.c_str(), 1) : unsetenv("TMPDIR"); }
  } restore{saved_tmpdir, had_tmpdir};
  setenv("TMPDIR", run.at("tmp").c_str(), 1);
  const std::string game = demo_dir().at("demo.rpgdir");
  // Checkpoints go to the folder the game is in: the second is the first
  // title frame shown.
  const std::string frame = demo_dir().at("checkpoint00001.bmp");
  double total = 0;
  for (auto _ : state) {
    const double ms = timed_run({QUENDARO_GAME_PATH, "-autotest", "-runfast", "-autosnap", "1", game}, frame);
    if (ms < 0) {
      state.SkipWithError("the player did not show its title");
      return;
    }
    total += ms;
    for (const auto& e : fs::directory_iterator(demo_dir().path()))
      if (e.path().filename().string().rfind("checkpoint", 0) == 0) fs::remove(e.path());
    fs::remove_all(run.at("tmp"));
    fs::create_directories(run.at("tmp"));
  }
  state.counters["ms_per_run"] = total / double(state.iterations());
  if (bare_present_ms > 0) state.counters["over_bare_present"] = total / double(state.iterations()) / bare_present_ms;
}
BENCHMARK(BM_StartUpToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
