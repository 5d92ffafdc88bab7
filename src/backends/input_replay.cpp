// The input replayer: start, the header and file checks, the per-tick
// playback into replay_input, and stop.
#include <cstdint>
#include "backends/input_replay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_record_format.h"
#include "backends/input_replay_state.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/random.h"
#include "gfx/primitives.h"
#include "storage/filelayer.h"

// Plays a recorded keyboard file back into replay_input, one tick per call of replay_input_tick.
// start_replaying_input opens the file, and read_replay_header checks it, reseeds the random
// generator and has check_replay_file add up the totals. After that advance_replay reads the start
// of a record ahead and applies its body once the tick counter reaches it. input_replay holds the
// file and the position, with next_tick at -1 while no record is waiting. Failures and the normal
// end both go through stop_replaying_input, which closes the file and publishes the final state.
InputReplay input_replay;
double replay_speed = 1.0;

namespace input_replay_state {
std::vector<ReplayedRecord> tick_records;
}
using namespace input_replay_state;

namespace {

// Reads n bytes at the current position; false when fewer were there. What
// a short read leaves in dst is zero.
bool read_bytes(int fnum, void* dst, int64_t n) {
  std::memset(dst, 0, size_t(n));
  return n == 0 || file_read(fnum, 0, dst, n) == n;
}
bool read_u8(int fnum, uint8_t& v) { return read_bytes(fnum, &v, 1); }
bool read_i32(int fnum, int32_t& v) {
  uint8_t b[4];
  const bool ok = read_bytes(fnum, b, 4);
  // The first byte is the lowest, as the recorder wrote it: 01 02 00 00 gives 1 + 512 = 513.
  v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return ok;
}
bool read_f64(int fnum, double& v) {
  uint8_t b[8];
  const bool ok = read_bytes(fnum, b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  std::memcpy(&v, &u, sizeof v);
  return ok;
}
void skip_bytes(int fnum, int64_t n) { file_seek(fnum, file_tell(fnum) + n); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// What the debug overlay draws of the replay's progress.
void publish_progress() {
  const InputReplay& r = input_replay;
  // This uses replay_open, so the overlay still counts a paused replay as replaying.
  overlay_state.replaying = replay_open();
  overlay_state.replay_elapsed_ms = r.position_ms;
  overlay_state.replay_total_ms = r.total_ms;
  overlay_state.replay_tick = r.tick;
  overlay_state.replay_last_tick = r.total_ticks;
  overlay_state.replay_loop = r.plays_done;
  overlay_state.replay_loops = r.repeat_count;
  overlay_state.replay_speed = speed_multiplier;
}

// A tick without a record of its own: the keys keep their bits.
void replay_missing_tick() {
  InputReplay& r = input_replay;
  const std::vector<int32_t>& keys = replay_input.kb.keys;
  for (int a = 0; a < kKeyboardKeys; ++a) {
    // The recorder writes a record for any tick with a key down, so a key still down here means
    // that a record is absent. One message is enough, hence the break.
    if (keys[a] != 0) {
      debug("bad recorded key input: key " + std::to_string(a) + " is down, but expected tick " +
            std::to_string(r.tick) + " is missing");
      break;
    }
  }
  // An idle tick is charged the time of the record read ahead, which matches the sum in
  // check_replay_file. With records at ticks 7 and 10 and 55 ms in the latter, ticks 8, 9 and 10
  // add 165 ms.
  r.position_ms += r.next_ms;
  replay_input.elapsed_ms = 1;
  replay_input.kb.inputtext.clear();
}

// Applies the body of the record read ahead; false when it stopped the replay.
bool apply_record() {
  InputReplay& r = input_replay;
  r.position_ms += r.next_ms;
  replay_input.elapsed_ms = r.next_ms;
  uint8_t n = 0;
  // At the end of the file the count reads as 0, so the record then applies no keys.
  read_u8(r.file, n);
  if (n > kMaxRecordedKeyChanges) {
    // Stopping closes the file, so the caller must return at once and not read on.
    stop_replaying_input("input replay tick " + std::to_string(r.next_tick) +
                             " has invalid number of keypresses " + std::to_string(n),
                         5);
    return false;
  }
  ReplayedRecord seen;
  seen.tick = r.next_tick;
  seen.ms = r.next_ms;
  std::vector<uint8_t> pairs(size_t(n) * 2);
  // A record cut short by the end of the file applies what it holds.
  const int64_t got = pairs.empty() ? 0 : file_read(r.file, 0, pairs.data(), int64_t(pairs.size()));
  // Only whole pairs count: with 5 bytes read, the pairs at 0 and 2 are applied and the last byte
  // is dropped.
  for (int64_t i = 0; i + 1 < got; i += 2) {
    seen.keys.emplace_back(pairs[size_t(i)], pairs[size_t(i) + 1]);
    const int scancode = pairs[size_t(i)];
    if (scancode >= kKeyboardKeys) {
      debug("input replay tick " + std::to_string(r.next_tick) + " has invalid scancode " +
            std::to_string(scancode));
      continue;
    }
    // The stored bits replace the old ones. Keys that the record does not name keep theirs, since
    // records hold changes only.
    replay_input.kb.keys[size_t(scancode)] = pairs[size_t(i) + 1];
  }
  uint8_t len = 0;
  read_u8(r.file, len);
  std::string text(len, '\0');
  const int64_t text_got = len ? file_read(r.file, 0, text.data(), len) : 0;
  text.resize(size_t(std::max<int64_t>(text_got, 0)));
  replay_input.kb.inputtext = text;
  seen.text = text;
  // One call can add several entries here, when late records are caught up in the same tick.
  tick_records.push_back(std::move(seen));
  return true;
}

void advance_replay() {
  InputReplay& r = input_replay;
  tick_records.clear();
  // A recording's last possible tick number is the end of its count: a
  // record stored there is applied, the ticks after it stay at that number.
  if (r.tick < INT32_MAX) r.tick++;
  for (;;) {
    if (file_eof(r.file)) {
      r.plays_done++;
      // The count includes the pass just finished: with a repeat_count of 3 the file is rewound
      // twice. A count of 1 or less plays it once.
      if (r.plays_done >= r.repeat_count) {
        stop_replaying_input("The end of the playback file was reached.", 1);
        return;
      }
      r.position_ms = 0;
      r.tick = -1;
      r.next_tick = -1;
      // File positions start at 1. Reading the header again also reseeds the generator, so a
      // repeated pass starts from the same random state as the first.
      file_seek(r.file, 1);
      read_replay_header();
      // A header that fails has already stopped the replay and closed the file.
      if (!r.replaying) return;
    }
    if (r.next_tick == -1) {
      int32_t t = 0;
      uint8_t ms = 0;
      if (!read_i32(r.file, t) || !read_u8(r.file, ms)) {
        // Half a record at the end: nothing to apply, the pass ends next tick.
        replay_missing_tick();
        return;
      }
      r.next_tick = t;
      r.next_ms = ms;
    }
    // With the counter at 5 and a record for tick 8, the calls for 5, 6 and 7 end here, and the
    // record waits in next_tick until the counter reaches 8.
    if (r.next_tick > r.tick) {
      replay_missing_tick();
      return;
    }
    // A record numbered below the counter is applied at once and the loop goes on, so a backlog is
    // worked off within one call. The difference in the message is negative: a record for tick 3
    // met at tick 5 shows -2.
    const bool late = r.next_tick < r.tick;
    if (late)
      debug("input replay late for tick " + std::to_string(r.next_tick) + " (" +
            std::to_string(int64_t(r.next_tick) - r.tick) + ")");
    if (!apply_record()) return;
    // Cleared only once the body has been read; the file then stands at the start of the next
    // record.
    r.next_tick = -1;
    if (!late) return;
  }
}

}  // namespace

bool replay_running() { return input_replay.replaying != 0; }
bool replay_open() { return input_replay.replaying || input_replay.paused; }

bool replay_overlay() { return overlay_state.show_replay; }
void set_replay_overlay(bool shown) { overlay_state.show_replay = shown; }

void reset_input_replay() {
  // The file number is lost here, so an open file must be closed before this call.
  input_replay = InputReplay{};
}

void start_replaying_input(const std::string& path, int repeat_count) {
  if (recording_open()) {
    debug("Can't replay input because already recording input!");
    return;
  }
  // A replay started over another one must not leave the first file open.
  if (replay_open()) file_close(input_replay.file);
  reset_input_replay();
  InputReplay& r = input_replay;
  r.filename = path;
  KeyboardState& kb = replay_input.kb;
  // Records hold only changes, so a bit left over from an earlier replay would stay set until some
  // record named that key.
  std::fill(kb.keys.begin(), kb.keys.end(), 0);
  std::fill(kb.key_down_ms.begin(), kb.key_down_ms.end(), 0);
  kb.delayed_alt_keydown = 0;
  kb.inputtext.clear();

  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) {
    stop_replaying_input("Couldn't open " + path, 5);
    r.file = -1;
    return;
  }
  r.file = fnum;
  // Set before the header is read, because stop_replaying_input closes the file only when the
  // replay counts as open.
  r.replaying = -1;
  r.repeat_count = repeat_count;
  read_replay_header();
  publish_progress();
}

void read_replay_header() {
  InputReplay& r = input_replay;
  char magic[12];
  if (!read_bytes(r.file, magic, 12) ||
      std::string_view(magic, 12) != input_recording_magic) {
    stop_replaying_input("No QUENDAROkeys header in " + quoted(r.filename), 5);
    return;
  }
  int32_t version = 0;
  double seed = 0;
  if (!read_i32(r.file, version)) {
    stop_replaying_input("Truncated QUENDAROkeys header in " + quoted(r.filename), 5);
    return;
  }
  if (version != kInputRecordingVersion) {
    stop_replaying_input("Unknown qndkey version code " + std::to_string(version) + " in \"" +
                             r.filename + "\". Only know how to understand version 4",
                         5);
    return;
  }
  if (!read_f64(r.file, seed)) {
    stop_replaying_input("Truncated QUENDAROkeys header in " + quoted(r.filename), 5);
    return;
  }
  reseed_random(seed);
  debugline("Replaying keyboard input from: " + quoted(r.filename));
  // Must directly follow the header: the check takes the current position as the first record and
  // returns to it afterwards.
  check_replay_file();
  // Later passes leave the overlay as it is, so one hidden during the replay does not come back
  // with a repeat.
  if (r.plays_done == 0) set_replay_overlay(true);
}

void check_replay_file() {
  InputReplay& r = input_replay;
  const int64_t start = file_tell(r.file);
  int32_t p = 0;
  int64_t total_ms = 0;
  int32_t last = 0;
  for (;;) {
    int32_t t = 0;
    if (!read_i32(r.file, t) || file_eof(r.file)) {
      last = p;
      break;
    }
    last = t;
    // Equal tick numbers pass. A step backwards ends the scan with a warning, but the replay still
    // runs, with a total time that covers only what was scanned.
    if (t < p) {
      warn_and_wait("Replay corrupt: tick " + std::to_string(t) + " occurs after " +
                    std::to_string(p));
      break;
    }
    uint8_t ms = 0;
    read_u8(r.file, ms);
    // The time counts for all ticks since the previous record: 55 ms at tick 10 after tick 7 adds
    // 165.
    total_ms += int64_t(ms) * (int64_t(t) - p);
    uint8_t n = 0;
    read_u8(r.file, n);
    if (n > kMaxRecordedKeyChanges) {
      warn_and_wait("Replay corrupt: presses=" + std::to_string(n));
      break;
    }
    skip_bytes(r.file, 2 * int64_t(n));
    uint8_t len = 0;
    read_u8(r.file, len);
    skip_bytes(r.file, len);
    p = t;
  }
  r.total_ticks = last;
  // The sum is kept in 64 bits and capped here to fit the field.
  r.total_ms = int32_t(std::min<int64_t>(total_ms, INT32_MAX));
  file_seek(r.file, start);
}

void replay_input_tick() {
  advance_replay();
  publish_progress();
}

void stop_replaying_input(const std::string& message, int level) {
  input_replay.stop_message = message;
  if (!message.empty()) {
    debug_at_level(level, message);
    show_overlay_message(message, 3.0);   // also hides the replay progress
  }
  InputReplay& r = input_replay;
  // With no replay open, as after a failed open, only the message, the speed reset and the
  // progress update take effect.
  if (replay_open()) {
    file_close(r.file);
    r.file = -1;
    r.replaying = 0;
    r.paused = 0;
    debug_at_level(level, "STOP replaying input");
    // Pacing comes back on, unless the run was asked to go without it.
    use_speed_control = run_speed_control;
  }
  // check_global_keys copies this into speed_multiplier on each update, so a speed chosen for the
  // replay would otherwise carry on into normal play.
  replay_speed = 1.0;
  publish_progress();
}

// True means that this call did the pausing. The caller should resume only then, as
// pause_replay_and_recording does. The file stays open meanwhile.
bool hold_replay() {
  if (!input_replay.replaying) return false;
  input_replay.replaying = 0;
  input_replay.paused = -1;
  return true;
}

void resume_replay() {
  // Without this test, a stray call could mark a replay as running with no file behind it.
  if (!input_replay.paused) return;
  input_replay.paused = 0;
  input_replay.replaying = -1;
}
