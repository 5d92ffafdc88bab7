// Whether a file can be run, and making it runnable: a downloaded helper
// program arrives without its execute permission.
#include <sys/stat.h>
#include <unistd.h>

#include "core/os.h"
#include "core/os_posix_internal.h"

bool os_is_executable_file(const std::string& path) {
  const std::string native = os_posix::native_path(path);
  struct stat st;
  if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return access(native.c_str(), X_OK) == 0;
}

bool os_make_executable(const std::string& path) {
  const std::string native = os_posix::native_path(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return chmod(native.c_str(), (st.st_mode & 07777) | S_IXUSR) == 0;
}
