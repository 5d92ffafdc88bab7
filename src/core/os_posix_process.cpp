// The process and its surroundings: program folder, current folder,
// environment and the user's folders.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/debuglog.h"
#include "core/os.h"
#include "core/os_posix_internal.h"
#include "core/paths.h"

std::string app_dir;

namespace {

std::string with_trailing_slash(const std::string& path) {
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  return path + "/";
}

bool is_folder(const std::string& path) {
  return !path.empty() && get_file_type(path) == fileTypeDirectory;
}

}  // namespace

std::string os_program_path() {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t len = readlink("/proc/self/exe", buf.data(), buf.size());
    if (len < 0) return "";
    if (static_cast<size_t>(len) < buf.size()) return std::string(buf.data(), len);
    buf.resize(buf.size() * 2);  // may have been cut: try a larger buffer
  }
}

void set_app_dir(int argc, const char* const* argv) {
  app_dir = with_trailing_slash(trimfilename(os_program_path()));
  if (argc >= 3 && argv && argv[1] && argv[2] && std::string(argv[1]) == "-appdir" &&
      is_folder(argv[2]))
    app_dir = with_trailing_slash(argv[2]);
}

int get_process_id() { return static_cast<int>(getpid()); }

std::string os_get_cwd() {
  std::vector<char> buf(256);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

bool os_set_cwd(const std::string& path) {
  if (chdir(os_posix::native_path(path).c_str()) == 0) return true;
  debug("chdir(" + path + ") failed: " + win_error_str(errno));
  return false;
}

std::string os_getenv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string os_appdata_dir() {
  // A relative value is not valid for this variable and is ignored.
  std::string config = os_getenv("XDG_CONFIG_HOME");
  if (!config.empty() && config[0] == '/') return config;
  std::string home = os_home_dir();
  if (home.empty()) return "";
  return with_trailing_slash(home) + ".config";
}

std::string os_home_dir() { return os_getenv("HOME"); }

std::string os_temp_dir() {
  std::string tmp = os_getenv("TMPDIR");
  return tmp.empty() ? "/tmp" : tmp;
}

std::string special_folder_paths() {
  // No desktop shell to ask here: the user's home stands in for USERPROFILE,
  // and the root for the last-resort drive root.
  std::string home = os_home_dir();
  if (!home.empty()) {
    for (const char* sub : {"Documents", "My Documents"}) {
      std::string candidate = with_trailing_slash(home) + sub;
      if (is_folder(candidate)) return candidate;
    }
    if (is_folder(home)) return home;
  }
  return "/";
}
