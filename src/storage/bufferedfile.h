// BufferedFile: a write buffer over a file opened through the file layer. The
// tree-document writer emits many small fields and goes back to patch sizes;
// a 64 KiB window turns that into a few large writes, and a patch behind the
// window is written straight to the file.
//
// The data goes to filename + ".tmp" and replaces filename only when
// bufferclose has written, flushed and synced all of it, with one rename: a
// failed or interrupted save never leaves a half-written file, and the old
// file stays as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr uint32_t BUFFERED_WINDOW_SIZE = 65536;

struct BufferedFile {
  int fnum = 0;           // file number of the ".tmp" file
  uint32_t pos = 0;       // current write position, 0-based
  uint32_t len = 0;       // one past the furthest byte written so far
  std::unique_ptr<uint8_t[]> buf;  // the window, BUFFERED_WINDOW_SIZE bytes
  uint32_t bufstart = 0;  // file offset of the window's first byte
  std::string filename;   // the file to replace (not the ".tmp")
  bool failed = false;    // a write to the file has failed
};

// Creates (or empties) filename + ".tmp" for writing. Null, after the log
// line "BufferedFile: Could not open " + filename, when it cannot be opened.
BufferedFile* buffered_open(const std::string& filename);
void buffered_putc(BufferedFile* bf, uint8_t byte);
void buffered_write(BufferedFile* bf, const void* bytes, uint32_t n);
// Moves the write position (0-based).
void buffered_seek(BufferedFile* bf, uint32_t pos);
uint32_t buffered_tell(const BufferedFile* bf);
// Writes what is pending, syncs and closes the ".tmp" file, and renames it
// over filename; frees bf. False when any write, the sync, the close or the
// rename failed: the old file is then untouched, the ".tmp" file removed, and
// the failure logged.
bool bufferclose(BufferedFile* bf);
