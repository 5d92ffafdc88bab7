// The input recorder: start, the per-tick writer, pause and stop.
#include "backends/input_record.h"

#include <cstring>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_record_format.h"
#include "backends/input_replay.h"
#include "backends/input_update.h"
#include "backends/pacing.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/random.h"
#include "gfx/primitives.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

// Writes the real keyboard to a file as differences between ticks. start_recording_input opens the
// file, reseeds the random generator and writes the header; record_input_tick then appends records
// until stop_recording_input closes the file. All of them share input_recording, whose two flags
// tell a running recording from a paused one with its file still open. record_input_tick tests
// neither flag, so its caller must make sure that a recording is running.
InputRecording input_recording;

namespace {

void put_u8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(uint8_t(v & 0xFF)); }
void put_i32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  // The low byte goes first whatever the machine's own order: 4 becomes 04 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) put_u8(out, u >> shift);
}
void put_f64(std::vector<uint8_t>& out, double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  for (int shift = 0; shift < 64; shift += 8) put_u8(out, uint32_t(u >> shift));
}

// A tick's text longer than the one-byte length is cut, at a character
// boundary so that what is kept still decodes.
size_t storable_text_length(const std::string& text) {
  if (text.size() <= kMaxRecordedTextBytes) return text.size();
  // text[n] is the first byte left out. If it continues a UTF-8 character, the cut moves back to
  // that character's start: with a two-byte character at 254 and 255, n ends at 254.
  size_t n = kMaxRecordedTextBytes;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

void start_recording_input(const std::string& path) {
  if (replay_open()) {
    debug("Can't record input because already replaying input!");
    return;
  }
  // A paused recording being replaced must not leave its file open.
  if (recording_open()) stop_recording_input("", 5);
  if (isfile(path))
    debug("Replacing the input recording that already existed at \"" + path + "\"");

  InputRecording& r = input_recording;
  r.file = -1;
  r.active = 0;
  r.paused = 0;
  // record_input_tick counts up before it writes, so the first tick is number 0.
  r.tick = -1;
  r.last = KeyboardState();

  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_WRITE, fnum) != FILE_OK) {
    // Neither flag is set at this point, so this call only reports the failure and has no file to
    // close.
    stop_recording_input("Couldn't open " + path, 5);
    r.file = -1;
    return;
  }
  r.file = fnum;

  // The same seed goes to the generator and into the header, so a replay can start from the same
  // random sequence.
  const double seed = pacing_now() * 1e9;
  reseed_random(seed);
  std::vector<uint8_t> header(input_recording_magic.begin(), input_recording_magic.end());
  put_i32(header, kInputRecordingVersion);
  put_f64(header, seed);
  file_write(r.file, 0, header.data(), int64_t(header.size()));

  r.active = -1;
  debugline("Recording keyboard input to: \"" + path + "\"");
}

void record_input_tick() {
  InputRecording& r = input_recording;
  r.tick++;

  const std::vector<int32_t>& live = real_input.kb.keys;
  std::vector<int> changed;
  bool any_down = false;
  for (int a = 0; a < kKeyboardKeys; ++a) {
    if (live[a] != r.last.keys[a]) changed.push_back(a);
    // A key held without change still forces a record. The replayer relies on this: it reports a
    // tick without a record while a key is down as bad input.
    if (live[a] != 0) any_down = true;
  }
  const std::string& text = real_input.kb.inputtext;

  if (!changed.empty() || any_down || !text.empty()) {
    std::vector<uint8_t> rec;
    put_i32(rec, r.tick);
    put_u8(rec, uint32_t(real_input.elapsed_ms));
    put_u8(rec, uint32_t(changed.size()));
    for (int a : changed) {
      put_u8(rec, uint32_t(a));
      put_u8(rec, uint32_t(live[a]));
    }
    const size_t len = storable_text_length(text);
    put_u8(rec, uint32_t(len));
    rec.insert(rec.end(), text.begin(), text.begin() + std::ptrdiff_t(len));
    file_write(r.file, 0, rec.data(), int64_t(rec.size()));
  }
  // The next tick is compared with this copy; without it, the same change would be written again
  // and again.
  copy_keyboard_fields(real_input.kb, r.last);
}

void stop_recording_input(const std::string& message, int level) {
  if (!message.empty()) {
    debug_at_level(level, message);
    show_overlay_message(message, 3.0);   // also hides the replay progress
  }
  // A paused recording is closed as well. An empty message stops without a notice, as when a new
  // recording replaces a paused one.
  if (recording_open()) {
    file_close(input_recording.file);
    input_recording.active = 0;
    input_recording.paused = 0;
    debugline("STOP recording input");
  }
}

bool recording_running() { return input_recording.active != 0; }
bool recording_open() { return input_recording.active || input_recording.paused; }

void set_input_recording_flags(bool active, bool paused) {
  input_recording.active = active ? -1 : 0;
  input_recording.paused = paused ? -1 : 0;
}

// The caller gets the recorder's own comparison state, so writing to it alters which keys the next
// tick counts as changed.
KeyboardState& input_recorder_keyboard() { return input_recording.last; }
