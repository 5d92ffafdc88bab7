// The player run from outside, headless, on recorded keys: a key recording
// built tick by tick, a run of the player in a test's folder (to its own end,
// or until it has taken so many checkpoint screenshots or printed so many
// lines, then closed as a window manager would), and what it left: exit
// code, standard and error output, debug log and checkpoints.
//
//   test_support::KeyRecording keys;
//   keys.press(20, 28);                              // Enter at the title
//   test_support::PlayerRun run(dir, {.game = "demo.rpgdir", .keys = keys.bytes(),
//                                     .autosnap = 1, .until_checkpoints = 120});
//   EXPECT_GE(run.frames().size(), 120u) << run.log;
//
// QUENDARO_KEEP_RUNS=FOLDER copies each run's folder to FOLDER/<test name>,
// to look at after the test has gone.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/test_files.h"

namespace test_support {

// A recording for -replayinput: key changes, typed text and tick lengths by
// tick, one record a tick that has any (keys in the order given).
class KeyRecording {
 public:
  // A key's bits as a record holds them.
  static constexpr uint8_t kPressed = 7, kHeld = 1, kUp = 0;
  // Every tick is ms long unless set otherwise.
  static constexpr uint8_t kTickMs = 17;

  KeyRecording& key(int tick, uint8_t scancode, uint8_t bits);
  // Pressed at tick, held the next, let go the one after.
  KeyRecording& press(int tick, uint8_t scancode);
  // A press of each key at its tick.
  KeyRecording& presses(const std::vector<std::pair<int, uint8_t>>& at);
  // Pressed at tick, let go the next.
  KeyRecording& tap(int tick, uint8_t scancode);
  // key tapped count times, every `every` ticks from tick; the tick after.
  int taps(int tick, uint8_t scancode, int count, int every = 3);
  // Pressed at from, held on every tick between, let go at to.
  KeyRecording& hold(int from, int to, uint8_t scancode);
  // held from `from` to `to`, key tapped at tick in between.
  KeyRecording& chord(int from, int tick, int to, uint8_t held, uint8_t key);
  // Text typed at tick.
  KeyRecording& text(int tick, const std::string& typed);
  // Ticks from..to (a record each, made when missing) last ms.
  KeyRecording& tick_length(int from, int to, uint8_t ms);
  // An empty record at tick (one at the end keeps the replay going there).
  KeyRecording& mark(int tick);

  // The recording: the ticks that have a record, in order.
  std::string bytes() const;
  // The recording with a record for every tick from 0 to last, so that held
  // keys stay down between changes; records past last are left out.
  std::string bytes_every_tick(int last) const;

 private:
  struct Tick {
    uint8_t ms = kTickMs;
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    std::string text;
  };
  std::map<int, Tick> ticks_;
};

struct PlayerRunOptions {
  // The game as the player is given it (a path, or a name in the folder);
  // empty: none.
  std::string game{};
  // Player options before the game.
  std::string options = "-autotest -runfast";
  // A recording's bytes: written to "R.qndkeys" in the folder and replayed.
  std::string keys{};
  // > 0: a checkpoint screenshot every that many ticks.
  int autosnap = 0;
  // HOME and XDG_CONFIG_HOME inside the folder ("cfg"), so that the run's
  // settings and user files stay there.
  bool user_folders = false;
  // > 0: the run is closed (SIGTERM, as a window manager would; SIGKILL 30 s
  // later) once this many checkpoints exist, or after a minute.
  int until_checkpoints = 0;
  // With until_lines > 0: closed likewise once the standard output holds
  // that many lines that start with until_prefix.
  std::string until_prefix{};
  int until_lines = 0;
  // A run left to its own end is killed after this many seconds.
  int timeout_seconds = 120;
  // Where the run writes "g_debug.txt", when not the folder.
  std::string log_folder{};
};

// One run of the player in the folder, with TMPDIR in its "tmp". The
// folder's checkpoints from before are removed first, so that a count of
// them is this run's. The run's own files (its recording, output files and
// checkpoints) are removed when the object goes; the game, its saves and
// the log stay with the folder.
class PlayerRun {
 public:
  PlayerRun(const fixtures::TempDir& folder, PlayerRunOptions options);
  ~PlayerRun();
  PlayerRun(PlayerRun&& other) noexcept;
  PlayerRun& operator=(PlayerRun&&) = delete;
  PlayerRun(const PlayerRun&) = delete;
  PlayerRun& operator=(const PlayerRun&) = delete;

  // The shell's account of the run; run.exit_code is the player's when it
  // ran to its end.
  CommandRun run;
  int exit_code() const { return run.exit_code; }
  // Standard output, error output ("err.txt") and debug log as the run left
  // them.
  std::string out, err, log;
  // The log and then the error output: everything the run reported.
  std::string reports() const { return log + err; }

  // The checkpoint files, in name order, and their 8-bit pictures.
  std::vector<std::string> checkpoints() const;
  std::vector<Picture> frames() const;

 private:
  std::string folder_;
  bool owns_files_ = true;
};

// The texts of the log's "TRACE: " lines, in order.
std::vector<std::string> traces(const std::string& log);
// The lines of text that hold " = " (what tracevalue printed with -print).
std::vector<std::string> traced_values(const std::string& text);

}  // namespace test_support
