// The two places where tree documents touch files: a seekable read stream
// (kept open by lazily loaded documents) and the replacement of a whole file
// by new bytes. Reads go through a VFile on a standard stream (so that the
// documents built into the program load too); writes go through the file
// layer, whose open filter decides where the program may write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "storage/reload_memory.h"

struct VFile;

namespace Reload::io {

// The window's storage: bytes are left as they are when it grows (they are
// about to be read over), and a whole file's window comes from the chunks
// documents use, so loading one file after another reuses the same pages.
template <class T>
struct WindowAllocator {
  using value_type = T;
  WindowAllocator() = default;
  template <class U>
  WindowAllocator(const WindowAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(chunk_source()->allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) noexcept { chunk_source()->deallocate(p, n * sizeof(T), alignof(T)); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const WindowAllocator&, const WindowAllocator&) { return true; }
};

// A read window of its own in front of the stream: the reader takes many
// one- to eight-byte fields and seeks after every lazily skipped subtree, and
// a seek that lands inside the window costs nothing. A whole load makes the
// window the whole file, so the reader works from one buffer. The stream is
// a VFile so that the documents built into the program ("res://") load like
// any file.
struct InFile {
  VFile* vf = nullptr;
  uint64_t file_size = 0;
  uint64_t position = 0;       // logical position
  uint64_t window_start = 0;   // file offset of window[0]
  std::vector<uint8_t, WindowAllocator<uint8_t>> window; // bytes [window_start, window_start + window.size())
};

// Null when the file cannot be opened for reading.
InFile* open_read(const std::string& path);
void close_read(InFile* file);
// Bytes actually read (fewer at the end of the file).
size_t read_slow(InFile* file, void* buffer, size_t count);
inline size_t read(InFile* f, void* buffer, size_t count) {
  // Inside the window: the common case, a copy of a few bytes.
  const uint64_t at = f->position - f->window_start;
  if (f->position >= f->window_start && at + count <= f->window.size()) {
    std::memcpy(buffer, f->window.data() + at, count);
    f->position += count;
    return count;
  }
  return read_slow(f, buffer, count);
}
// Reads the whole file into the window at once (a whole load); false when
// it cannot, and reads then go on through the normal window.
bool read_whole(InFile* file);
// Seeking past the end is allowed; reads there give nothing.
inline void seek(InFile* file, uint64_t position) { file->position = position; }
inline uint64_t tell(const InFile* file) { return file->position; }
inline uint64_t size(const InFile* file) { return file->file_size; }
// The next count bytes in the window, or null when they are not all there
// (the caller then reads through read()); does not move.
inline const uint8_t* peek(const InFile* f, size_t count) {
  const uint64_t at = f->position - f->window_start;
  if (f->position < f->window_start || at + count > f->window.size()) return nullptr;
  return f->window.data() + at;
}

enum class WriteResult { ok, open_failed, write_failed, rename_failed };

// A test's look into a file's replacement: called with 1 once part of the
// bytes (half, for replace_file) are in the temporary file, and with 2 when
// it is complete and synced, just before the rename. Null in the player.
extern void (*replace_file_stage_hook)(int stage);

// Replaces a file by bytes that arrive in order, in pieces, while the rest
// are still being made: each piece goes into the temporary file at once and
// is started on its way to the disk, so the sync before the rename only
// waits for the last ones. Bytes already appended may be patched until
// finish. The old file at the path is never removed first; on any failure
// (or when the object goes unfinished) it stays as it was and the temporary
// file is removed.
class StreamedReplace {
 public:
  StreamedReplace() = default;
  StreamedReplace(const StreamedReplace&) = delete;
  StreamedReplace& operator=(const StreamedReplace&) = delete;
  ~StreamedReplace();

  // Makes temp_path afresh (a stale one is replaced); false when it cannot.
  bool open(const std::string& temp_path);
  bool is_open() const { return fnum_ != 0; }
  // A failed write drops what follows; finish reports it.
  void append(std::span<const uint8_t> bytes);
  void patch(uint64_t at, std::span<const uint8_t> bytes);
  // Calls the stage hook with 1 (the file holds part of the bytes).
  void partly_written();
  uint64_t size() const { return written_; }
  // Syncs the whole file, closes it and renames it over path. Files of the
  // run's temporary folder die with the run and are not synced.
  WriteResult finish(const std::string& path);

 private:
  void discard();
  int fnum_ = 0;                  // the temporary file's number in the file layer
  bool durable_ = true;           // synced before the rename
  std::string temp_path_;
  uint64_t written_ = 0;
  uint64_t writeback_from_ = 0;   // bytes before this were started to the disk
  bool ok_ = true;
};

// Writes bytes to temp_path, flushes it to the disk and renames it over path
// in one step, as StreamedReplace does with one piece.
WriteResult replace_file(const std::string& path, const std::string& temp_path,
                         std::span<const uint8_t> bytes);

}  // namespace Reload::io
