// Folder creation of the platform layer that needs more than the standard
// library offers: a folder that only its owner can enter.
#include <sys/stat.h>

#include <cerrno>

#include "core/os.h"
#include "core/os_posix_internal.h"

bool os_make_private_dir(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string native = os_posix::native_path(path);
  // mkdir fails with EEXIST on anything already there, links included; the
  // mode is given at creation so the folder is never open to others.
  if (mkdir(native.c_str(), S_IRWXU) != 0) return false;
  // A umask can only take bits away; make sure the owner keeps all three.
  if (chmod(native.c_str(), S_IRWXU) != 0) return false;
  return true;
}
