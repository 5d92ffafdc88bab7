// Append-only files kept open across writes (the debug log).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/os.h"

// Keeps a log file open through a raw descriptor that the caller holds and passes to the other
// calls; O_APPEND puts each write at the file's current end, even after another writer has
// extended it.
int os_append_open(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool os_append_write(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

int64_t os_append_length(int fd) {
  struct stat st {};
  // Zero links means the file was deleted while open.
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return -1;
  return int64_t(st.st_size);
}

void os_append_close(int fd) {
  if (fd >= 0) ::close(fd);
}
