// BufferedFile: the 64 KiB write window over a ".tmp" file, and the rename
// that makes the finished file replace the old one.
#include "storage/bufferedfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/debuglog.h"
#include "storage/filelayer.h"

namespace {

constexpr uint32_t WINDOW = BUFFERED_WINDOW_SIZE;

std::string tmp_name(const std::string& filename) { return filename + ".tmp"; }

void write_at(BufferedFile* bf, uint32_t offset, const void* bytes, uint32_t n) {
  if (n == 0) return;
  if (file_write(bf->fnum, int64_t(offset) + 1, bytes, n) != FILE_OK) bf->failed = true;
}

void write_pending(BufferedFile* bf) {
  if (bf->len > bf->bufstart) write_at(bf, bf->bufstart, bf->buf.get(), bf->len - bf->bufstart);
}

// Bytes of the window that a forward seek skipped (from len up to `upto`)
// are written as zeros rather than as whatever the window held before.
void zero_gap(BufferedFile* bf, uint32_t upto) {
  if (upto <= bf->len) return;
  uint32_t from = std::max(bf->len, bf->bufstart);
  std::memset(bf->buf.get() + (from - bf->bufstart), 0, upto - from);
}

}  // namespace

BufferedFile* buffered_open(const std::string& filename) {
  auto* bf = new BufferedFile;
  if (OPENFILE(tmp_name(filename), FOR_OUTPUT, bf->fnum) != FILE_OK) {
    debug("BufferedFile: Could not open " + filename);
    delete bf;
    return nullptr;
  }
  bf->buf.reset(new uint8_t[WINDOW]());
  bf->filename = filename;
  return bf;
}

void buffered_putc(BufferedFile* bf, uint8_t byte) {
  if (bf->pos < bf->bufstart) {
    write_at(bf, bf->pos, &byte, 1);
  } else if (bf->pos - bf->bufstart == WINDOW) {
    zero_gap(bf, bf->pos);
    write_at(bf, bf->bufstart, bf->buf.get(), WINDOW);
    bf->bufstart = bf->pos;
    bf->buf[0] = byte;
  } else {
    zero_gap(bf, bf->pos);
    bf->buf[bf->pos - bf->bufstart] = byte;
  }
  bf->pos += 1;
  bf->len = std::max(bf->len, bf->pos);
}

void buffered_write(BufferedFile* bf, const void* bytes, uint32_t n) {
  if (bf->pos < bf->bufstart) {
    // Behind the window: what is pending goes out first, so the block
    // written straight to the file is not overwritten by older bytes later.
    if (bf->pos + n > bf->bufstart) {
      write_pending(bf);
      bf->bufstart = std::max(bf->len, bf->pos + n);
    }
    write_at(bf, bf->pos, bytes, n);
  } else if (bf->pos + n > bf->bufstart + WINDOW) {
    zero_gap(bf, bf->pos);
    write_at(bf, bf->bufstart, bf->buf.get(), bf->pos - bf->bufstart);
    bf->bufstart = bf->pos;
    if (n >= WINDOW) {
      write_at(bf, bf->pos, bytes, n);
      bf->bufstart += n;
    } else {
      std::memcpy(bf->buf.get(), bytes, n);
    }
  } else {
    zero_gap(bf, bf->pos);
    std::memcpy(bf->buf.get() + (bf->pos - bf->bufstart), bytes, n);
  }
  bf->pos += n;
  bf->len = std::max(bf->len, bf->pos);
}

void buffered_seek(BufferedFile* bf, uint32_t pos) {
  if (pos > bf->bufstart + WINDOW) {
    write_pending(bf);
    bf->bufstart = pos;
    bf->len = pos;
  }
  bf->pos = pos;
}

uint32_t buffered_tell(const BufferedFile* bf) { return bf->pos; }

bool bufferclose(BufferedFile* bf) {
  if (!bf) return false;
  write_pending(bf);
  bool ok = !bf->failed;
  // The data must be on the disk before the rename makes it the file, or a
  // crash just after could leave an empty file under the old name.
  if (ok && file_sync(bf->fnum) != FILE_OK) ok = false;
  if (file_close(bf->fnum) != FILE_OK) ok = false;
  std::string tmp = tmp_name(bf->filename);
  if (ok) ok = renamefile(tmp, bf->filename);
  if (!ok) {
    std::string path = tmp;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code ec;
    std::filesystem::remove(path, ec);
    debug("BufferedFile: Could not write " + bf->filename);
  }
  delete bf;
  return ok;
}
