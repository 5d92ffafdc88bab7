/*
 * Gives the fuzz harnesses a private folder on disk, quiet global state and a way to pack several
 * files into one input. The folder is made on first use and removed at exit, and asking for its
 * path also runs the one-time setup, so a harness that starts with a scratch file needs no
 * separate call. Files and globals otherwise stay from one input to the next within a process.
 */
#include "fuzz/fuzz_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "storage/folders.h"
#include "support/core_state_hooks.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// Two random numbers in the name keep harnesses running side by side out of each other's folder.
// The destructor passes an error code so that a failed removal does not throw.
struct Scratch {
  std::string dir;
  Scratch() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() /
                 ("qnd_fuzz_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    fs::create_directories(p);
    dir = p.string();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

}  // namespace

// Uses scratch() directly, since scratch_dir() calls back into here. The last argument 0 of setenv
// keeps a driver already chosen in the environment.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  reset_debug_log_state();
  reset_error_reporter_state();
  set_message_fallback_waits_for_tests(false);
  log_dir = scratch().dir + "/";
  debug_in_startup = false;
}

const std::string& scratch_dir() {
  setup();
  return scratch().dir;
}

// The stream closes on return, so the file is complete when the caller opens the path. An older
// file of that name is replaced.
std::string scratch_file(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratch_dir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::string scratch_file(const std::string& name, const std::string& bytes) {
  return scratch_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Empties the folder first, so that no file of an earlier input is left in it.
std::string fresh_folder(const std::string& name) {
  const fs::path p = fs::path(scratch_dir()) / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p, ec);
  return p.string();
}

// Returns exactly n parts. Missing ones are empty, and the last keeps any further marks: with n =
// 3 and "|" for the mark, "a|b|c|d" gives "a", "b", "c|d", and "a" gives "a", "", "".
std::vector<std::string> parts(const uint8_t* data, size_t size, size_t n) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::string mark = kPartMark;
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() + 1 < n) {
    const size_t next = all.find(mark, at);
    if (next == std::string::npos) break;
    out.push_back(all.substr(at, next - at));
    at = next + mark.size();
  }
  out.push_back(at <= all.size() ? all.substr(at) : std::string());
  out.resize(n);
  return out;
}

std::string join(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += kPartMark;
    out += list[i];
  }
  return out;
}

void game_in_scratch() {
  const std::string dir = scratch_dir() + "/";
  workingdir = dir;
  tmpdir = dir;
  game_lump_prefix = dir + "game";
}

// Starts the log again once it passes 1 MiB. For a missing log file_size gives the largest value,
// so the branch runs then too. The folder is set after the reset, as in setup().
void trim_log() {
  std::error_code ec;
  if (fs::file_size(scratch_dir() + "/g_debug.txt", ec) > (1u << 20)) {
    reset_debug_log_state();
    fs::remove(scratch_dir() + "/g_debug.txt", ec);
    log_dir = scratch_dir() + "/";
    debug_in_startup = false;
  }
}

}  // namespace fuzz
