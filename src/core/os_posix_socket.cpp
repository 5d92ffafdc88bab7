// Unix-domain stream sockets: the client end of the editor channel.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/os.h"
#include "core/os_posix_internal.h"

// On success the caller owns the returned descriptor and ends it with os_socket_close; every
// failure gives -1 with the reason in error.
int os_socket_connect(const std::string& path, int& error) {
  error = 0;
  const std::string native = os_posix::native_path(path);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address must hold the path and its terminating zero.
  if (native.empty() || native.size() >= sizeof addr.sun_path) {
    error = native.empty() ? ENOENT : ENAMETOOLONG;
    return -1;
  }
  // The extra byte is the terminating zero, which the length check above left room for.
  std::memcpy(addr.sun_path, native.c_str(), native.size() + 1);
  // connect() on a regular file says only "Connection refused"; tell the
  // author plainly that the path names something else.
  struct stat st;
  // A failing stat is let through on purpose: for a missing path, connect then reports the reason
  // itself.
  if (stat(native.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
    error = ENOTSOCK;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved before close, which may overwrite errno.
    error = errno;
    close(fd);
    return -1;
  }
  return fd;
}

// False with error still 0 means the peer runs as another user; a failed query sets error and
// leaves peer_uid at -1.
bool os_socket_peer_is_same_user(int fd, long& peer_uid, int& error) {
  error = 0;
  peer_uid = -1;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    error = errno;
    return false;
  }
  peer_uid = static_cast<long>(cred.uid);
  return cred.uid == geteuid();
}

// Never blocks. A positive result is a byte count, 0 the peer's end of stream, -1 nothing to read
// yet, and -2 a failure described by error.
long os_socket_read_nowait(int fd, char* buffer, size_t size, int& error) {
  error = 0;
  for (;;) {
    ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
    error = errno;
    return -2;
  }
}

size_t os_socket_write_all(int fd, const char* bytes, size_t size, int& error) {
  error = 0;
  size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE here instead of a SIGPIPE that could end the
    // process. One send may take only part of the data, hence the loop.
    ssize_t put = send(fd, bytes + done, size - done, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(put);
  }
  return done;
}

void os_socket_close(int fd) {
  if (fd >= 0) close(fd);
}
