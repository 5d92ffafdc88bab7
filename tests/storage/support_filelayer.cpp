/*
 * Gives a test its own temporary folder and restarts the file layer and the debug log around it.
 * SetUp resets both before it points log_dir at the new folder, and TearDown resets both before it
 * deletes that folder. The locking helpers share one static list of folders that chattr made
 * immutable, and TearDown uses it through make_writable so that the tree can be removed.
 */
#include "storage/support_filelayer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "core/debuglog.h"
#include "storage/filelayer.h"
#include "support/core_state_hooks.h"
#include "support/storage_state_hooks.h"

namespace filelayer_test {

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  // Steps on by one character, so overlapping hits count: "aa" occurs twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

void FileLayerTest::SetUp() {
  reset_filelayer_state();
  reset_debug_log_state();
  std::random_device rd;
  dir = fs::temp_directory_path() / ("qnd_files_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  log_dir = dir.string() + "/";
}

void FileLayerTest::TearDown() {
  reset_filelayer_state();
  reset_debug_log_state();
  make_writable(dir);
  // With an error code, a failed cleanup does not throw out of TearDown.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::string FileLayerTest::logged() const { return read_bytes(dir / "g_debug.txt"); }

namespace {
// Folders made immutable, which only chattr can make writable again.
std::vector<fs::path>& immutable_folders() {
  static std::vector<fs::path> folders;
  return folders;
}

// Tries a real creation, because permission bits alone do not stop the superuser.
bool can_create_in(const fs::path& folder) {
  fs::path probe = folder / "probe.tmp";
  std::ofstream out(probe);
  bool ok = out.good();
  out.close();
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}
}  // namespace

bool make_unwritable(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
  if (!can_create_in(folder)) return true;
  // The superuser writes anywhere, except into an immutable folder.
  std::string cmd = "chattr +i '" + folder.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) == 0) immutable_folders().push_back(folder);
  return !can_create_in(folder);
}

void make_writable(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return;
  auto& list = immutable_folders();
  for (auto it = list.begin(); it != list.end();) {
    // Folders below this one are released too; the added "/" keeps "x/ab" from matching "x/a".
    if (*it == folder || it->string().starts_with(folder.string() + "/")) {
      std::string cmd = "chattr -i '" + it->string() + "' 2>/dev/null";
      [[maybe_unused]] int rc = std::system(cmd.c_str());
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  fs::permissions(folder, fs::perms::owner_all, ec);
}

}  // namespace filelayer_test
