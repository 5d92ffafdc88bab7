// File services of the platform layer: locks, permissions, renaming, the
// classification and size of a path, the drive list, touching a file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/debuglog.h"
#include "core/os.h"
#include "core/os_posix_internal.h"

// Works on files by path or by open stream, turning backslashes into slashes before most system
// calls. The lock, attribute and rename calls return -1 for success and 0 for failure, whereas -1
// from the size query means failure. Locks are advisory flock locks polled against a deadline;
// they bind only programs that also use flock. The sync calls at the end push stream data or
// directory entries towards the disk.
std::string os_posix::native_path(const std::string& path) {
  std::string out = path;
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

using os_posix::native_path;

namespace {

// Millisecond tick count; wraps like the 32-bit tick it stands for.
uint32_t tick_ms() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// flock locks belong to the open file description, so two streams of the
// same process exclude each other just as two processes do.
int lock_whole_file(std::FILE* fh, const std::string& path, int timeout_ms, const char* opname,
                    int mode) {
  const std::string who = std::string(opname) + "(" + path + "): ";
  int fd = fh ? fileno(fh) : -1;
  uint32_t deadline = tick_ms() + static_cast<uint32_t>(timeout_ms);
  for (;;) {
    // The lock is tried before the clock is checked, so a timeout of 0 still makes one attempt. A
    // null stream has fd -1 and fails at once as EBADF.
    if (fd >= 0 && flock(fd, mode | LOCK_NB) == 0) return -1;
    int err = fd >= 0 ? errno : EBADF;
    // Busy (held by another descriptor) is the one answer worth waiting on.
    if (err != EWOULDBLOCK && err != EINTR) {
      debug(who + "LockFile() failed: " + win_error_str(err));
      return 0;
    }
    std::this_thread::yield();
    // The signed difference survives the tick's wrap: with deadline 5 and tick 0xFFFFFFFB it is
    // -10, so waiting goes on. This holds for timeouts below 2^31 ms.
    if (static_cast<int32_t>(tick_ms() - deadline) >= 0) {
      debug(who + "timed out");
      return 0;
    }
  }
}

}  // namespace

int lock_file_for_read(std::FILE* fh, const std::string& path, int timeout_ms) {
  return lock_whole_file(fh, path, timeout_ms, "lock_file_for_read", LOCK_SH);
}

int lock_file_for_write(std::FILE* fh, const std::string& path, int timeout_ms) {
  return lock_whole_file(fh, path, timeout_ms, "lock_file_for_write", LOCK_EX);
}

int unlock_file(std::FILE* fh) {
  if (!fh) return 0;
  return flock(fileno(fh), LOCK_UN) == 0 ? -1 : 0;
}

// A missing file counts as free; a symbolic link, a non-regular file or one that cannot be opened
// does not. The answer is only a snapshot, since the probe's own lock is dropped before returning.
bool os_file_lock_is_free(const std::string& path) {
  std::string native = native_path(path);
  int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  // An exclusive request also fails against shared locks, so readers are detected as well as
  // writers.
  bool free_lock = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (free_lock) flock(fd, LOCK_UN);
  close(fd);
  return free_lock;
}

bool os_is_own_real_dir(const std::string& path) {
  struct stat st;
  // lstat does not follow a final symbolic link, so a link to a directory is refused.
  if (lstat(native_path(path).c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

int change_file_attributes(const std::string& path, int writable) {
  std::string native = native_path(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    debug("GetFileAttributes(" + path + ") failed: " + win_error_str(errno));
    return 0;
  }
  mode_t mode = st.st_mode & 07777;
  // Only the owner's write bit changes: 0664 made read-only becomes 0464, and 0444 made writable
  // becomes 0644.
  mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR));
  if (chmod(native.c_str(), mode) != 0) {
    debug("SetFileAttributes(" + path + ", " + std::to_string(writable) + ") failed: " +
          win_error_str(errno));
    return 0;
  }
  return -1;
}

int rename_file_replacing(const std::string& from, const std::string& to) {
  std::string native_from = native_path(from);
  std::string native_to = native_path(to);
  for (int attempt = 1;; ++attempt) {
    // rename(2) replaces the target in one step, so readers never see it missing.
    if (std::rename(native_from.c_str(), native_to.c_str()) == 0) return -1;
    debugerror("MoveFileEx(" + from + ", " + to + ") failed: " + win_error_str(errno));

    // Across file systems a rename cannot work; a copy can.
    std::error_code ec;
    // Unlike the rename, the copy is not a single step, so a reader may see a partly written
    // target. Once it succeeds the result is success, even if the source cannot be deleted.
    if (std::filesystem::copy_file(native_from, native_to,
                                   std::filesystem::copy_options::overwrite_existing, ec)) {
      debugline(" ...copied file instead");
      if (unlink(native_from.c_str()) != 0)
        debugerror(" ...but DeleteFile(" + from + ") failed: " + win_error_str(errno));
      return -1;
    }
    // The fourth failure is final; the waits before it are 50, 200 and 450 ms.
    if (attempt == 4) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt * attempt * 50));
    debugline(" ...trying again");
  }
}

FileType get_file_type(const std::string& path) {
  // An empty path stands for the current directory here, where stat would report it as
  // nonexistent.
  if (path.empty()) return fileTypeDirectory;
  struct stat st;
  if (stat(native_path(path).c_str(), &st) != 0) {
    int err = errno;
    // ENOTDIR means a parent in the path is not a directory, so nothing can exist below it.
    if (err == ENOENT || err == ENOTDIR) return fileTypeNonexistent;
    debug("get_file_type(" + path + "): " + std::to_string(err) + " " + win_error_str(err));
    return fileTypeError;
  }
  if (S_ISDIR(st.st_mode)) return fileTypeDirectory;
  if (S_ISREG(st.st_mode)) return fileTypeFile;
  return fileTypeOther;
}

int64_t get_file_size(const std::string& path) {
  // Non-blocking, so that a named pipe does not wait here for a writer.
  int fd = open(native_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int64_t size = -1;
  if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) size = st.st_size;
  close(fd);
  return size;
}

int list_drives(std::vector<std::string>& drives) {
  // Only the first entry is set; any further ones the caller passed stay, so the returned count
  // tells how many are valid.
  if (drives.empty()) drives.resize(1);
  drives[0] = "/";
  return 1;
}

std::string drive_label(const std::string& drive) {
  return volume_present(drive) ? "" : "<not ready>";
}

bool volume_present(const std::string& drive) {
  struct statvfs info;
  return statvfs(native_path(drive).c_str(), &info) == 0;
}

void touchfile(const std::string& filename) {
  // Read-write, as the file layer's open would be: a read-only file fails.
  int fd = open(native_path(filename).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    debug("touchfile(): could not open " + filename);
    return;
  }
  close(fd);
}

bool os_fsync_file(std::FILE* fh) {
  // fsync covers only what the kernel already has, so the stream's buffer must be flushed first.
  if (!fh || std::fflush(fh) != 0) return false;
  return fsync(fileno(fh)) == 0;
}

// Starts writing the range to disk without waiting for completion, so true does not mean the data
// is durable; os_fsync_file gives that. A length of 0 reaches to the end of the file.
bool os_start_writeback(std::FILE* fh, uint64_t offset, uint64_t length) {
  if (!fh || std::fflush(fh) != 0) return false;
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  return sync_file_range(fileno(fh), static_cast<off_t>(offset), static_cast<off_t>(length),
                         SYNC_FILE_RANGE_WRITE) == 0;
#else
  (void)offset;
  (void)length;
  return false;
#endif
}

// A file's own fsync need not cover its directory entry, so a creation or rename needs this call
// to last through a power loss.
bool os_fsync_dir(const std::string& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

int test_locked(const std::string&, int) { return 0; }
