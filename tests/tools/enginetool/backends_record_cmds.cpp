// Input recording subcommands:
//   keys-dump FILE.qndkeys  reads a recording as the replayer does, its
//       header and file checks first, and prints "version=", "seed=", then
//       one line per stored record: "tick=T ms=M keys=CODE:BITS,... text=HEX"
//       (keys as stored, in file order; the text as hexadecimal bytes). A bad
//       header, a corrupt file or a bad record ends with the replayer's
//       message on stderr and exit code 1, after the records it could read.
//   keys-record TICKS OUT.qndkeys  opens the SDL back end's window and
//       records TICKS input ticks (about 30 a second) of real keyboard input
//       as the player's recorder does. Prints "ready" once recording, then
//       "ticks=" at the end.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "backends/backend_choice.h"
#include "backends/display_needs.h"
#include "backends/input_record.h"
#include "backends/input_record_format.h"
#include "backends/input_replay.h"
#include "backends/input_replay_state.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/needs_backends.h"
#include "core/strutil.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/surface.h"
#include "support/backends_state_hooks.h"
#include "tools/enginetool/enginetool.h"
#include "tools/enginetool/logged_errors.h"

namespace {

// The records that the last replay_input_tick applied, in file order.
const std::vector<ReplayedRecord>& replay_tick_records() { return input_replay_state::tick_records; }

const char kEndOfFile[] = "The end of the playback file was reached.";

std::string hex_bytes(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The replayer's warnings about the file as a whole ("Replay corrupt: ...").
std::string corrupt_warnings(size_t mark) {
  std::string out;
  const std::string logged = logged_errors_since(mark);
  size_t at = 0;
  while (at < logged.size()) {
    size_t end = logged.find('\n', at);
    if (end == std::string::npos) end = logged.size();
    const std::string line = logged.substr(at, end - at);
    if (line.rfind("Replay corrupt: ", 0) == 0) out += (out.empty() ? "" : "\n") + line;
    at = end + 1;
  }
  return out;
}

int keys_dump(const EngineArgs& args) {
  const std::string& path = args[0];
  const size_t mark = log_mark();
  reset_input_recording();
  overlay_state.message.clear();
  start_replaying_input(path, 1);
  if (!replay_open()) {
    const std::string message = overlay_state.message;
    return engine_fail(message.empty() ? "cannot replay " + path : message);
  }
  const std::string corrupt = corrupt_warnings(mark);

  // The header has passed the replayer's checks; the seed is read for show.
  double seed = 0;
  {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[8] = {};
    in.seekg(16);
    in.read(reinterpret_cast<char*>(b), 8);
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
    std::memcpy(&seed, &u, sizeof seed);
  }
  std::printf("version=%d\nseed=%.17g\n", kInputRecordingVersion, seed);

  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Every tick reads at least one byte or jumps to the next record's tick.
  const std::uintmax_t max_ticks = 2 * (ec ? 0 : size) + 16;
  for (std::uintmax_t n = 0; replay_open() && n < max_ticks; ++n) {
    replay_input_tick();
    for (const ReplayedRecord& rec : replay_tick_records()) {
      std::string keys;
      for (const auto& [code, bits] : rec.keys)
        keys += (keys.empty() ? "" : ",") + std::to_string(code) + ":" + std::to_string(bits);
      std::printf("tick=%d ms=%d keys=%s text=%s\n", rec.tick, rec.ms, keys.c_str(),
                  hex_bytes(rec.text).c_str());
    }
    // Ticks without a record change nothing that is shown: go straight to
    // the tick before the next record.
    InputReplay& r = input_replay;
    if (replay_open() && int64_t{r.next_tick} > int64_t{r.tick} + 1) r.tick = r.next_tick - 1;
  }
  if (replay_open()) stop_replaying_input("", 5);

  std::string failure = corrupt;
  if (overlay_state.message != kEndOfFile)
    failure += (failure.empty() ? "" : "\n") + overlay_state.message;
  if (!failure.empty()) return engine_fail(failure);
  return 0;
}

const EngineCommand keys_dump_command(
    "keys-dump",
    "FILE.qndkeys  (the replayer's checks first; prints version= seed= then a line per record: "
    "tick=T ms=M keys=CODE:BITS,... text=HEX)",
    1, keys_dump);

int keys_record(const EngineArgs& args) {
  int32_t ticks = 0;
  if (!parse_int(args[0], ticks) || ticks < 0) return engine_fail("bad TICKS " + args[0]);
  const std::string& out = args[1];
  GfxBackendInfo* sdl = lookup_gfx_backend("sdl");
  if (!sdl) return engine_fail("no SDL back end in this build");
  move_gfx_backend_first(sdl);
  gfx_backend_init();
  if (current_gfx_backend != sdl) return engine_fail("the SDL back end did not start");
  gfx_windowtitle("enginetool keys-record");
  default_keybinds(real_input.keybinds[0], 1);

  BackendPalette palette;
  Surface* page = nullptr;
  gfx_surfaceCreate(320, 200, 0, 0, &page);
  if (!page) return engine_fail("cannot make a page");
  gfx_present(page, &palette);

  start_recording_input(out);
  if (!recording_running()) {
    gfx_surfaceDestroy(&page);
    gfx_close();
    unload_current_gfx_backend();
    return engine_fail(overlay_state.message.empty() ? "cannot record to " + out
                                                     : overlay_state.message);
  }
  std::printf("ready\n");
  std::fflush(stdout);

  int tick = 0;
  for (; tick < ticks && !getquitflag(); ++tick) {
    gfx_present(page, &palette);   // the back end takes its events here
    setkeys(true);                 // and records the tick
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  stop_recording_input("", 5);
  gfx_surfaceDestroy(&page);
  gfx_close();
  unload_current_gfx_backend();
  std::printf("ticks=%d\n", tick);
  return 0;
}

const EngineCommand keys_record_command(
    "keys-record",
    "TICKS OUT.qndkeys  (SDL back end, a real window: records TICKS ticks of keyboard input "
    "as the player's recorder does; prints ready, then ticks=)",
    2, keys_record);

}  // namespace
