// The file-number table underneath OPENFILE (internal to the file layer).
//
// Each number holds a stream, the mode it was opened with, and a table of
// driver operations. The operations are copied into the slot, so the layer
// can replace single ones per file: close on every file it opens, write on
// hooked files. The table has one lock of its own; the layer's
// openfiles_mutex is only ever taken inside it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>  // std::recursive_mutex
#include <string>

#include "storage/filelayer.h"

namespace filelayer_detail {

// The filter and its switch as set_openfile_hook left them.
OpenFileFilter current_open_filter();
bool current_hooked_writable();

enum class FileMode { Binary, Input, Output, Append };
enum class FileAccess { ReadWrite, Any, Read, Write };
enum class FileEncoding { Ascii, Utf8, Utf16, Utf32 };

struct FileSlot;

struct FileDriver {
  bool (*eof)(FileSlot& f);
  int (*close)(FileSlot& f);
  int (*seek)(FileSlot& f, int64_t offset);  // 0-based
  int64_t (*tell)(FileSlot& f);              // 0-based
  int64_t (*read)(FileSlot& f, void* dst, int64_t n);
  int (*write)(FileSlot& f, const void* src, int64_t n);
  bool (*read_line)(FileSlot& f, std::string& line);
  int (*write_text)(FileSlot& f, const std::string& text);
  int (*flush)(FileSlot& f);
};

struct FileSlot {
  int fnum = 0;
  std::FILE* fp = nullptr;
  FileMode mode = FileMode::Binary;
  FileAccess access = FileAccess::ReadWrite;
  FileEncoding encoding = FileEncoding::Ascii;
  FileDriver ops{};                  // this file's operations
  bool redirected = false;           // opened through a redirect: failures are counted
  const FileDriver* base = nullptr;  // the driver it was opened with
  // A stream must be flushed or repositioned between a read and a write.
  enum class LastOp { None, Read, Write } last = LastOp::None;
};

extern const FileDriver plain_driver;
extern const FileDriver encoding_driver;

// The table's own lock. Recursive: a report made while it is held (a refused
// write shows the error screen) may itself open files.
std::recursive_mutex& table_mutex();
// With table_mutex held: the lowest free number, or 0 when all are in use.
int lowest_free_number();
// With table_mutex held: the slot of an open number, or null.
FileSlot* slot_of(int fnum);
// With table_mutex held: opens path into number fnum (which must be free).
// read_only forces a read-only open of an existing file whatever the mode.
// Returns 0, FILE_NOT_FOUND or FILE_IO_ERROR; err receives the errno.
int open_number(int fnum, const std::string& path, FileMode mode, FileAccess access,
                FileEncoding encoding, bool read_only, const FileDriver& driver, int& err);
// Counts a failed write, flush or close of a redirected file.
void note_redirected_failure();

// With table_mutex held: frees the slot of a closed file.
void release_number(int fnum);

// Byte-level stream helpers the drivers share.
void prepare_read(FileSlot& f);
void prepare_write(FileSlot& f);
int plain_close(FileSlot& f);
int plain_write(FileSlot& f, const void* src, int64_t n);

}  // namespace filelayer_detail
