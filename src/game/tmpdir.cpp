// The temporary folder of the run and the upkeep of dead runs' folders.
#include "game/tmpdir.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "game/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/timers.h"
#include "storage/folders.h"

namespace {

constexpr int kKeepaliveDays = 3;
constexpr int kNameDateDays = 14;

// The open keep-alive file and its path; the lock lives as long as it is open.
std::FILE* keepalive = nullptr;
std::string keepalive_path;

constexpr int kUIText = 1;

// "Cleaning up files: N%" in a small box on the visible page.
void show_cleaning_progress(size_t index, size_t last) {
  if (!graphics_layer_up()) return;
  const Frame* page = vpage_frame(vpage);
  if (!page) return;
  const int percent = int(std::floor(100.0 / double(std::max<size_t>(1, last)) * double(index)));
  const std::string text = "Cleaning up files: " + std::to_string(percent) + "%";
  center_edgeboxstyle(page->w / 2, 65, 200, 16, 0, vpage, false, false);
  edgeprint(text, (page->w - textwidth(text)) / 2, 60, uilook[kUIText], vpage);
  setvispage(vpage, false);
}

std::string local_datetime_text() { return local_time_text("%Y-%m-%d %H:%M:%S"); }

bool all_digits(const std::string& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

std::string first_line_of(const std::string& path) {
  std::vector<std::string> lines;
  if (!lines_from_file(lines, path, false) || lines.empty()) return "YYYY-MM-DD";
  return lines[0];
}

}  // namespace

void create_run_tmpdir() { tmpdir = create_temp_dir(); }

void write_keepalive_file() {
  const std::string path = tmpdir + "keepalive.tmp";
  if (keepalive && path != keepalive_path) release_keepalive_file();
  if (!keepalive) {
    // tmpdir is this run's own private folder, made afresh: nothing else
    // can stand at this name.
    keepalive = std::fopen(path.c_str(), "w");
    if (!keepalive) {
      debug("write_keepalive_file: could not create " + path);
      return;
    }
    keepalive_path = path;
    if (!lock_file_for_write(keepalive, path, 0)) debug("write_keepalive_file: could not lock " + path);
  }
  // The text always has the same length, so rewriting it in place never
  // leaves a short or empty file for another run to misread.
  std::rewind(keepalive);
  std::fputs((local_datetime_text() + "\n").c_str(), keepalive);
  std::fflush(keepalive);
}

void release_keepalive_file() {
  if (!keepalive) return;
  unlock_file(keepalive);
  std::fclose(keepalive);
  keepalive = nullptr;
  keepalive_path.clear();
}

void remove_run_tmpdir() {
  if (tmpdir.empty() || !isdir(tmpdir)) return;
  debugline("Deleting tmpdir " + tmpdir);
  release_keepalive_file();
  killdir(tmpdir, true);
}

void end_before_devices(int exit_code) {
  remove_run_tmpdir();
  terminate_program(exit_code);
}

bool is_run_tmpdir_name(const std::string& name) {
  const std::string prefix = "quendaro";
  if (!name.starts_with(prefix) || !all_digits(name, prefix.size(), 14)) return false;
  size_t at = prefix.size() + 14;
  if (at >= name.size() || name[at] != '.') return false;
  ++at;
  size_t digits = 0;
  while (at + digits < name.size() && std::isdigit(static_cast<unsigned char>(name[at + digits])))
    ++digits;
  return digits >= 1 && digits <= 3 && name.substr(at + digits) == ".tmp";
}

void clean_dead_tmpdirs() {
  const std::string own = trim_trailing_slashes(tmpdir);
  const std::string parent = trimfilename(own);
  const std::string own_name = trimpath(own);
  std::vector<std::string> names;
  findfiles(parent, "*.*.tmp", findKindFolders, false, names);
  for (size_t index = 0; index < names.size(); ++index) {
    const std::string& name = names[index];
    const std::string path = parent + "/" + name;
    if (name == own_name) {
      debugline("Ignore " + name + " because we are using it");
      continue;
    }
    if (!isdir(path + "/playing.tmp") && path.find("quendaro") == std::string::npos) {
      debugline("Ignore " + name +
                " because it does not have playing.tmp and the name does not include \"quendaro\"");
      continue;
    }
    // Only what a run of this program could have made is ever deleted: its
    // own name form, a real folder (never a link to one) of this user.
    if (!is_run_tmpdir_name(name)) {
      debugline("Ignore " + name + " because it is not named as our temporary folders are");
      continue;
    }
    if (!os_is_own_real_dir(path)) {
      debugline("Ignore " + name + " because it is not a folder of ours");
      continue;
    }
    const std::string keepalive_file = path + "/keepalive.tmp";
    if (!os_file_lock_is_free(keepalive_file)) {
      debugline("Ignore " + name + " because its run is still alive");
      continue;
    }
    int32_t age, limit;
    if (fileisreadable(keepalive_file)) {
      age = days_since_datestr(first_line_of(keepalive_file).substr(0, 10));
      limit = kKeepaliveDays;
    } else {
      age = tmpdir_age_days(name);
      limit = kNameDateDays;
    }
    if (age > limit) {
      show_cleaning_progress(index, names.size() - 1);
      debugline("CLEAN " + path + " because it has been dead for about " + std::to_string(age) +
                " days");
      // killdir deletes only inside folders the program owns; this one has
      // passed every check above.
      register_owned_folder(path);
      killdir(path, true);
    } else {
      debugline("Ignore " + name + " because it has only been dead " + std::to_string(age) +
                " days");
    }
  }
}
