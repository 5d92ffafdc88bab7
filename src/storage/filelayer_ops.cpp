// Operations on an open file number. Each takes the table's lock and acts
// through the file's own driver operations, so a hooked file's writes pass
// through the write guard.
#include "core/os.h"
#include "storage/filelayer.h"
#include "storage/filelayer_filenum.h"

using namespace filelayer_detail;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

// Runs the driver's close, then frees the slot even if that close failed, so the number is
// reusable either way and must not be closed twice. The redirected flag has to be read before
// release_number, which destroys the slot.
int file_close(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return FILE_REFUSED;
  int result = f->ops.close(*f);
  if (result != FILE_OK && f->redirected) note_redirected_failure();
  release_number(fnum);
  return result;
}

// Positions are 1-based: pos 1 seeks to offset 0, while pos 0 skips the seek and reads on from the
// current place. The result is a byte count, and 0 also stands for a closed number, a bad argument
// or a failed seek.
int64_t file_read(int fnum, int64_t pos, void* dst, int64_t n) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f || pos < 0 || n <= 0) return 0;
  if (pos > 0 && f->ops.seek(*f, pos - 1) != FILE_OK) return 0;
  return f->ops.read(*f, dst, n);
}

int file_write(int fnum, int64_t pos, const void* src, int64_t n) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f || pos < 0 || n < 0) return FILE_REFUSED;
  // A failed seek skips the write, so data never lands at the wrong offset, and it counts as an
  // I/O error.
  int result = pos > 0 && f->ops.seek(*f, pos - 1) != FILE_OK ? FILE_IO_ERROR : f->ops.write(*f, src, n);
  if (result != FILE_OK && f->redirected) note_redirected_failure();
  return result;
}

// Unlike file_read and file_write, pos 0 is refused here.
int file_seek(int fnum, int64_t pos) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f || pos < 1) return FILE_REFUSED;
  return f->ops.seek(*f, pos - 1);
}

// Gives the 1-based position, so offset 0 reads as 1 and 0 is left to mean closed or failed.
int64_t file_tell(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return 0;
  int64_t at = f->ops.tell(*f);
  return at < 0 ? 0 : at + 1;
}

int64_t file_length(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return -1;
  long at = std::ftell(f->fp);
  if (at < 0 || std::fseek(f->fp, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f->fp);
  std::fseek(f->fp, at, SEEK_SET);
  // The fseek above already satisfies the stream's rule for switching between reading and writing,
  // so the next operation needs no extra reposition.
  f->last = FileSlot::LastOp::None;
  return end;
}

// A closed number counts as at its end, which lets a read loop stop.
bool file_eof(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  return !f || f->ops.eof(*f);
}

bool file_read_line(int fnum, std::string& line) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) {
    line.clear();
    return false;
  }
  return f->ops.read_line(*f, line);
}

int file_write_text(int fnum, const std::string& text) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return FILE_REFUSED;
  const int result = f->ops.write_text(*f, text);
  if (result != FILE_OK && f->redirected) note_redirected_failure();
  return result;
}

int file_flush(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return FILE_REFUSED;
  const int result = f->ops.flush(*f);
  if (result != FILE_OK && f->redirected) note_redirected_failure();
  return result;
}

int file_sync(int fnum) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f) return FILE_REFUSED;
  // The C stream's buffer must reach the system first, or the sync would miss it.
  if (f->ops.flush(*f) != FILE_OK) return FILE_IO_ERROR;
  return os_fsync_file(f->fp) ? FILE_OK : FILE_IO_ERROR;
}

bool file_start_writeback(int fnum, uint64_t offset, uint64_t length) {
  Lock lock(table_mutex());
  FileSlot* f = slot_of(fnum);
  if (!f || f->ops.flush(*f) != FILE_OK) return false;
  return os_start_writeback(f->fp, offset, length);
}
