// The two places where tree documents touch files: a seekable read stream
// (kept open by lazily loaded documents) and the replacement of a whole file
// by new bytes. Only these functions know how files are opened, so the file
// layer can take them over without the reader or writer changing.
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

// Writes bytes to temp_path (replacing a stale one), flushes it to the disk
// and renames it over path in one step. The old file at path is never
// removed first; on any failure it stays as it was and temp_path is removed.
// A test's look into replace_file: called with 1 once half the bytes are in
// the temporary file, and with 2 when it is complete and synced, just before
// the rename. Null in the player.
extern void (*replace_file_stage_hook)(int stage);
WriteResult replace_file(const std::string& path, const std::string& temp_path,
                         std::span<const uint8_t> bytes);

}  // namespace Reload::io
