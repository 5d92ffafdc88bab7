// Creating and deleting files and folders, and the run's temporary folder.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/timers.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/filelayer_filenum.h"
#include "storage/folders_internal.h"
#include "storage/folders_state.h"

namespace fs = std::filesystem;
using folders_detail::join_path;
using folders_detail::native;
using folders_state::owned_folders;

// Folders this program made and may therefore delete, resolved.
std::vector<fs::path>& folders_state::owned_folders() {
  static std::vector<fs::path> folders;
  return folders;
}

namespace {

fs::path resolved(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(native(path), ec);
  if (ec) return {};
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) return abs.lexically_normal();
  // weakly_canonical keeps a trailing separator as an empty last part.
  if (!canon.empty() && canon.filename().empty()) canon = canon.parent_path();
  return canon;
}

bool same_or_inside(const fs::path& path, const fs::path& root) {
  if (root.empty()) return false;
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  return true;
}

// killdir's own rule beyond the length and writability tests: only folders
// inside what this run made, never through a link, never the root or home.
bool may_delete_tree(const std::string& dir) {
  std::error_code ec;
  fs::path given = fs::path(native(dir));
  while (!given.empty() && given.filename().empty() && given != given.root_path())
    given = given.parent_path();
  if (fs::is_symlink(fs::symlink_status(given, ec))) return false;
  fs::path target = resolved(dir);
  if (target.empty() || target == target.root_path()) return false;
  std::string home = os_home_dir();
  if (!home.empty() && target == resolved(home)) return false;
  std::vector<fs::path> roots = owned_folders();
  if (!tmpdir.empty()) roots.push_back(resolved(tmpdir));
  for (const fs::path& root : roots)
    if (same_or_inside(target, root)) return true;
  return false;
}

}  // namespace

void register_owned_folder(const std::string& dir) {
  fs::path root = resolved(dir);
  if (!root.empty()) owned_folders().push_back(root);
}

int makedir(const std::string& path) {
  if (isdir(path)) {
    debugline("makedir: " + path + " already exists");
    return 0;
  }
  std::error_code ec;
  if (fs::create_directory(native(path), ec)) return 0;
  if (!ec) return 0;  // appeared meanwhile as a folder
  if (ec.value() == EEXIST) return 0;
  debug("Could not mkdir(" + path + "): " + win_error_str(ec.value()));
  return 1;
}

bool killfile(const std::string& path) {
  // A delete is a write: a guarded folder refuses it as it refuses an open.
  if (OpenFileFilter filter = filelayer_detail::current_open_filter()) {
    if (filter(path, -1, filelayer_detail::current_hooked_writable() ? -1 : 0) == FILTER_DENY) {
      debug("killfile(" + path + ") denied by filter");
      return false;
    }
  }
  really_close_lazy_files();
  if (std::remove(native(path).c_str()) != 0) {
    debug("Could not remove(" + path + "): " + win_error_str(errno));
    return false;
  }
  return true;
}

bool safe_unlink(const std::string& path) {
  if (path.empty()) {
    debug("real_isfile: no filename");
    return true;
  }
  if (real_isfile(path)) return killfile(path);
  return true;
}

void killdir(const std::string& dir, bool recurse) {
  really_close_lazy_files();
  FileType type = get_file_type(dir);
  if (type != fileTypeDirectory) {
    std::string msg =
        "killdir: '" + dir + "' is not a directory, it is " + file_type_name(type) + ". Skipping.";
    if (type == fileTypeNonexistent)
      debugline(msg);
    else
      warn_and_wait(msg);
    return;
  }
  if (dir.size() <= 4 || !may_delete_tree(dir) || !diriswriteable(dir)) {
    showbug("killdir: refusing suspicious attempt to delete directory '" + dir + "'");
    return;
  }

  // Listed by the entries' own types: a link is removed as a link, so
  // nothing outside the tree is ever entered or deleted.
  std::vector<std::string> files, folders;
  std::error_code ec;
  for (fs::directory_iterator it(native(dir), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    fs::file_status st = it->symlink_status(sec);
    std::string name = it->path().filename().string();
    if (fs::is_directory(st))
      folders.push_back(name);
    else
      files.push_back(name);
  }
  for (const std::string& name : files) killfile(join_path(dir, name));
  if (recurse)
    for (const std::string& name : folders) killdir(join_path(dir, name), true);

  if (std::remove(native(dir).c_str()) != 0)
    debug("Could not rmdir(" + dir + "): " + win_error_str(errno));
}

std::string create_temp_dir() {
  // TEMP and TMP are the same folder on this platform (os_temp_dir), then
  // the program's own folder (not moved by -appdir), then the current one.
  std::vector<std::string> candidates{os_temp_dir(), trimfilename(os_program_path()), ""};
  std::string base;
  bool found = false;
  for (const std::string& candidate : candidates) {
    if (diriswriteable(candidate)) {
      base = candidate;
      found = true;
      break;
    }
  }
  if (!found) fatal_error("Unable to find any writable temp dir");
  if (!isdir(base) && makedir(base) != 0)
    fatal_error("Temp directory " + base + " missing and unable to create it");

  const std::string stamp = local_time_text("%Y%m%d%H%M%S");

  // A fresh private folder every time: a name that is taken (by an earlier
  // run in the same second, or planted by someone else) is never adopted.
  std::string path;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    path = add_trailing_slash(base) + "quendaro" + stamp + "." +
           std::to_string(random_below(1000)) + ".tmp";
    if (os_make_private_dir(path)) {
      path += "/";
      register_owned_folder(path);
      return path;
    }
    if (errno != EEXIST) break;
  }
  fatal_error("Unable to create temp directory " + path + "/");
}

int32_t tmpdir_age_days(const std::string& name) {
  std::string stamp = name.starts_with("quendaro") ? name.substr(8) : name;
  if (stamp.size() < 8) stamp.resize(8, ' ');
  return days_since_datestr(stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                            stamp.substr(6, 2));
}
