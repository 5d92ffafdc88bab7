// The file layer: every file that the program reads or writes by file number
// is opened through OPENFILE and closed with file_close or lazyclose.
//
// File numbers run from 1 to 255 (0 = no file); a new file gets the lowest
// free number. Positions of the file-number operations are 1-based: position
// 1 is the first byte, and 0 means "the current position".
//
// One installed filter (set_openfile_hook) decides for every open whether the
// file is opened normally, through the write guard ("hooked"), refused, or
// treated as missing. Up to four closed files are kept open by lazyclose so
// that a lump read record by record is not reopened for every record.
//
// Paths may use "\" as well as "/" as separator. An open that reads an
// existing file falls back to a case-insensitive match of the file name in its
// folder when the exact name does not exist (a game folder copied from another
// system can hold names in mixed case).
//
// Every entry point may be called from any thread.
#pragma once
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Open flags, combined by OR. Each group holds at most one value.

constexpr uint32_t FOR_BINARY = 0x10000;     // also the default (group value 0)
constexpr uint32_t FOR_INPUT = 0x20000;      // an existing file, text reading
constexpr uint32_t FOR_OUTPUT = 0x40000;     // created or emptied, writing
constexpr uint32_t FOR_APPEND = 0x80000;     // created or opened at its end, writing
constexpr uint32_t FOR_MASK = 0xF0000;

// Only with FOR_BINARY. No access flag means read-write.
constexpr uint32_t ACCESS_ANY = 0x100000;         // read-write, else read only
constexpr uint32_t ACCESS_READ = 0x200000;        // an existing file
constexpr uint32_t ACCESS_WRITE = 0x400000;       // created or emptied
constexpr uint32_t ACCESS_READ_WRITE = 0x800000;  // existing, else a new empty one
constexpr uint32_t ACCESS_MASK = 0xF00000;

// Text encoding of the text operations (file_read_line, file_write_text).
// Byte operations always move bytes as they are.
constexpr uint32_t ENCODING_ASCII = 0x1000000;  // also the default (0)
constexpr uint32_t ENCODING_UTF8 = 0x2000000;
constexpr uint32_t ENCODING_UTF16 = 0x4000000;  // little-endian
constexpr uint32_t ENCODING_UTF32 = 0x8000000;  // little-endian
constexpr uint32_t ENCODING_MASK = 0xF000000;

// A failed open is also shown on the error screen.
constexpr uint32_t OR_ERROR = 0x1;

// The flags kept for an open file: the three groups.
constexpr uint32_t OPEN_FLAGS_KEPT = 0xFFF0000;

// Results of OPENFILE and of the file-number operations that return a code.
constexpr int FILE_OK = 0;
constexpr int FILE_REFUSED = 1;    // bad call, no free number, filter refusal, guarded write
constexpr int FILE_NOT_FOUND = 2;  // also the filter's FILTER_HIDE answer
constexpr int FILE_IO_ERROR = 3;   // any other failure of the system

// ---------------------------------------------------------------------------
// The open filter

enum FilterAction : int {
  FILTER_HOOK = 1,   // open through the write guard
  FILTER_PLAIN = 2,  // open normally
  FILTER_DENY = 3,   // OPENFILE fails with 1, nothing logged
  FILTER_HIDE = 4,   // OPENFILE fails with 2, as if the file did not exist
};

// filter(file name as given to OPENFILE, writing, writable): writing is -1
// when the open can write (FOR_OUTPUT, FOR_APPEND, ACCESS_WRITE or
// ACCESS_READ_WRITE), else 0; writable is -1 when hooked files may be
// written, else 0.
using OpenFileFilter = FilterAction (*)(const std::string& filename, int writing, int writable);

// Installs the filter (null: none) and the two switches, then really closes
// the lazily closed files. At start: no filter, hooked files writable, lazy
// closing on.
void set_openfile_hook(OpenFileFilter filter, bool hooked_writable, bool lazy_close);

// While one lives on a thread, that thread's opens only ask whether a file
// could be written (the writable-folder test): a filter that refuses a write
// refuses it without the report it makes of a real attempt.
class OpenProbe {
 public:
  OpenProbe();
  ~OpenProbe();
  OpenProbe(const OpenProbe&) = delete;
  OpenProbe& operator=(const OpenProbe&) = delete;
};
// Whether this thread's opens are such a question.
bool opening_to_probe();

// ---------------------------------------------------------------------------
// Writing aside

// While a name is redirected, OPENFILE of it opens target instead: the open
// filter still judges the name as given, the file is created or read as the
// mode says. Opens, writes, flushes and closes that fail on such a file
// are counted. Names compare as normalised absolute paths. The caller really
// closes the lazily closed files around a redirect, so that no file opened
// before it or through it is reused on the other side.
void add_open_redirect(const std::string& name, const std::string& target);
void remove_open_redirect(const std::string& name);
// Failures on redirected files since the program started.
int64_t redirected_write_failures();

// ---------------------------------------------------------------------------
// Opening and closing

// Opens filename with flags. fnum receives the file number, 0 on failure.
// Returns FILE_OK, FILE_REFUSED, FILE_NOT_FOUND or FILE_IO_ERROR. A missing
// file without OR_ERROR is not logged.
int OPENFILE(const std::string& filename, uint32_t flags, int& fnum);

// Closes a file for the caller, possibly keeping it open for a later OPENFILE
// of the same name and flags. 0 on success; 1 for a second lazyclose.
int lazyclose(int fnum);

// Really closes every file that lazyclose keeps open. Call it before deleting
// or replacing files behind the layer's back. (Also declared in
// core/needs_storage.h for the core.)
void really_close_lazy_files();

// The file name as given to OPENFILE, or "<Non-OPENFILE file>".
std::string openfile_name(int fnum);

// ---------------------------------------------------------------------------
// Copying and renaming, through the filter

// Copies over an existing destination. Refused (false, logged) only when the
// filter answers FILTER_DENY for the destination.
bool copyfile(const std::string& source, const std::string& destination);
// Moves the file, replacing the destination. Refused (false, logged) when the
// filter answers FILTER_DENY for either name.
bool renamefile(const std::string& source, const std::string& destination);
// Copies without asking the filter; a failure is logged as an error.
bool copy_file_replacing(const std::string& source, const std::string& destination);

// ---------------------------------------------------------------------------
// Operations on an open file number

// Plain close (not lazy). FILE_OK, or non-zero on failure (including a close
// of a number given to lazyclose, which still closes the file).
int file_close(int fnum);

// Reads up to n bytes at 1-based pos (0: the current position) into dst.
// Returns the number of bytes read (0 on any failure or at the end).
int64_t file_read(int fnum, int64_t pos, void* dst, int64_t n);
// Writes n bytes at 1-based pos (0: the current position). FILE_OK when all
// were written; FILE_REFUSED for a refused write to a protected file.
int file_write(int fnum, int64_t pos, const void* src, int64_t n);
// Moves to the 1-based position. FILE_OK or non-zero.
int file_seek(int fnum, int64_t pos);
// The current 1-based position; 0 when fnum is not open.
int64_t file_tell(int fnum);
// The length in bytes; -1 when fnum is not open.
int64_t file_length(int fnum);
// True at or past the end of the file, and for a number that is not open.
bool file_eof(int fnum);
// Reads the next line of text into line, without its line end: LF, CR LF,
// or a CR that ends the file. False (line empty) at the end of the file.
bool file_read_line(int fnum, std::string& line);
// Writes text at the current position, in the file's text encoding (line
// ends are written as the text holds them). FILE_OK or non-zero.
int file_write_text(int fnum, const std::string& text);
// Hands buffered writes to the system. FILE_OK or non-zero.
int file_flush(int fnum);
// Flushes and syncs the file's data to the disk. FILE_OK or non-zero.
int file_sync(int fnum);
// Flushes the file and asks the system to start writing length bytes from
// the 0-based offset to the disk without waiting: a head start for a later
// file_sync, which is still needed. False where the system has no such
// request; nothing is lost then.
bool file_start_writeback(int fnum, uint64_t offset, uint64_t length);

// ---------------------------------------------------------------------------
// Inspection (diagnostics and tests)

// One slot of the open-file table.
struct OpenFileEntry {
  std::string name;   // exactly as passed to OPENFILE
  bool hooked = false;
  bool dirty = false;  // a hooked file written since it was opened or lazily closed
  bool error = false;  // a refused write to it has been reported
  uint32_t flags = 0;  // open flags AND OPEN_FLAGS_KEPT
  int32_t in_use = 0;  // 1 while the caller holds it, 0 while lazily closed
};

// The number of lazily closed files (0 to 4).
int lazily_closed_count();
