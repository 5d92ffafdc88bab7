// OPENFILE and the open-file table: the filter, hooked files and their write
// guard, and lazy closing.
//
// Locks: the file-number table's lock (table_mutex) is taken first and
// openfiles_mutex inside it, never the other way round; openfiles_mutex is
// never held while a file is really closed, because the close hook takes it.
#include "storage/filelayer.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_storage.h"
#include "core/os.h"
#include "storage/filelayer_filenum.h"
#include "storage/filelayer_state.h"

using namespace filelayer_detail;
using namespace filelayer_state;

// Turns file names into numbered open files and decides what closing one means. OPENFILE checks
// the flags, tries to take over a lazily closed entry of the same name, and otherwise applies
// redirects and the filter before opening the lowest free number. The entry it stores is shared
// with lazyclose, which only marks it unused, and with openfile_close_hook, which removes it at
// the real close. Writes to hooked files pass through hooked_file_write, which refuses them while
// protection is on.
OpenFilesTable& filelayer_state::openfiles() {
  static OpenFilesTable* table = new OpenFilesTable;
  return *table;
}

// Created before main runs and never destroyed, so that files closed late
// during shutdown still find it.
std::mutex& filelayer_state::openfiles_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

namespace {

// Exists for its initialiser alone: the call forces the mutex to be created during static
// initialisation.
[[maybe_unused]] const std::mutex& openfiles_mutex_at_startup = openfiles_mutex();

std::atomic<OpenFileFilter> open_filter{nullptr};
std::atomic<bool> hooked_files_writable{true};
std::atomic<bool> lazy_close_enabled{true};

// No "0x" prefix; a 32-bit value needs at most 8 digits, so the buffer is large enough.
std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

std::string os_path(const std::string& name) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Works on the text of the path, so the file need not exist and links are not resolved. With the
// current folder /g, "a\.\b\..\c" becomes "/g/a/c". A relative name therefore depends on the
// current folder at the time of the call.
std::string normal_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(os_path(name), ec);
  if (ec) p = os_path(name);
  return p.lexically_normal().string();
}

struct Redirects {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> names;  // normalised name, target
};
Redirects& redirects() {
  static Redirects* r = new Redirects;
  return *r;
}
// Lets opens skip the path normalising and the lock while no redirect exists. It is changed only
// under the redirect mutex, together with the list.
std::atomic<bool> any_redirect{false};
std::atomic<int64_t> redirect_failures{0};

// The file a name opens: its redirect target, or itself.
std::string redirected_name(const std::string& filename, bool& redirected) {
  redirected = false;
  if (!any_redirect.load()) return filename;
  const std::string normal = normal_path(filename);
  std::lock_guard<std::mutex> lock(redirects().mutex);
  for (const auto& [name, target] : redirects().names) {
    if (name == normal) {
      redirected = true;
      return target;
    }
  }
  return filename;
}

// Runs at the real close of a file opened by OPENFILE. An entry with in_use 0 here was already
// given up through lazyclose, so the close is reported as a double one; code that closes such
// files on purpose sets in_use to 1 first. The file is closed in either case.
int openfile_close_hook(FileSlot& f) {
  bool double_close = false;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(openfiles_mutex());
    OpenFileEntry* e = openfiles().slots[f.fnum].get();
    if (!e) return f.base->close(f);
    if (e->in_use == 0) {
      double_close = true;
      name = e->name;
    }
  }
  if (double_close) debug_at_level(errBug, "Double close (close after lazyclose) of " + name);
  {
    std::lock_guard<std::mutex> lock(openfiles_mutex());
    auto& slot = openfiles().slots[f.fnum];
    // A lazily closed entry that is closed for real no longer counts.
    if (slot && slot->in_use == 0) --openfiles().lazily_closed;
    // The entry goes before the number is released by the close, because OPENFILE refuses a free
    // number whose slot is still occupied.
    slot.reset();
  }
  int result = f.base->close(f);
  return double_close ? FILE_REFUSED : result;
}

int hooked_file_write(FileSlot& f, const void* src, int64_t n) {
  // Read once, so that the entry's flags and the decision below agree even if another thread
  // changes the switch.
  const bool writable = hooked_files_writable;
  bool report = false;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(openfiles_mutex());
    OpenFileEntry* e = openfiles().slots[f.fnum].get();
    if (!e) return FILE_REFUSED;  // cannot happen: hooked files always have an entry
    if (writable) {
      e->dirty = true;
    } else if (!e->error) {
      // Limits the report to one per entry. Lazyclose and reuse do not reset it, so a reused file
      // stays quiet too.
      e->error = true;
      report = true;
      name = e->name;
    }
  }
  if (writable) return plain_write(f, src, n);
  if (report) debug_at_level(errShowBug, "Tried to write to protected file " + name);
  return FILE_REFUSED;
}

// Only the write differs from the plain driver; the other operations of a hooked file are the
// plain ones.
FileDriver make_hooked_driver() {
  FileDriver d = plain_driver;
  d.write = hooked_file_write;
  return d;
}
const FileDriver hooked_driver = make_hooked_driver();

// InUse leaves the entry with its holder. Reuse and Mismatch both mean that the entry is now
// claimed, so the caller must either hand it out or close it.
enum class Found { None, InUse, Reuse, Mismatch };

// Step 3 of OPENFILE: the first entry of the same name decides. A lazily
// closed one is claimed (in use again) before the mutex is released, so no
// other thread can take it meanwhile.
Found find_same_name(const std::string& filename, uint32_t kept, int& which) {
  std::lock_guard<std::mutex> lock(openfiles_mutex());
  OpenFilesTable& t = openfiles();
  for (int n = 1; n < 256; ++n) {
    OpenFileEntry* e = t.slots[n].get();
    if (!e || e->name != filename) continue;
    which = n;
    if (e->in_use) return Found::InUse;
    // Claiming also keeps a following file_close from being taken for a double close, and the
    // count is lowered here because the close hook then will not do it.
    e->in_use = 1;
    --t.lazily_closed;
    return e->flags == kept ? Found::Reuse : Found::Mismatch;
  }
  return Found::None;
}

}  // namespace

namespace filelayer_detail {
OpenFileFilter current_open_filter() { return open_filter.load(); }
bool current_hooked_writable() { return hooked_files_writable; }
}  // namespace filelayer_detail

int OPENFILE(const std::string& filename, uint32_t flags, int& fnum) {
  fnum = 0;
  if (filename.empty()) {
    debug_at_level(errBug, "OPENFILE: empty filename");
    return FILE_REFUSED;
  }

  FileMode mode;
  switch (flags & FOR_MASK) {
    case 0:
    case FOR_BINARY: mode = FileMode::Binary; break;
    case FOR_INPUT: mode = FileMode::Input; break;
    case FOR_OUTPUT: mode = FileMode::Output; break;
    case FOR_APPEND: mode = FileMode::Append; break;
    default:
      debug_at_level(errShowBug, "OPENFILE: bad flags (bad FOR): " + hex(flags));
      return FILE_REFUSED;
  }
  FileAccess access = FileAccess::ReadWrite;
  // An empty FOR group selects binary mode above, but an ACCESS flag needs FOR_BINARY spelled out:
  // ACCESS_READ alone is refused.
  if ((flags & FOR_MASK) != FOR_BINARY) {
    if (flags & ACCESS_MASK) {
      debug_at_level(errShowBug,
                     "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): " + hex(flags));
      return FILE_REFUSED;
    }
  } else {
    switch (flags & ACCESS_MASK) {
      case 0:
      case ACCESS_READ_WRITE: access = FileAccess::ReadWrite; break;
      case ACCESS_ANY: access = FileAccess::Any; break;
      case ACCESS_READ: access = FileAccess::Read; break;
      case ACCESS_WRITE: access = FileAccess::Write; break;
      default:
        debug_at_level(errShowBug, "OPENFILE: bad flags (bad ACCESS): " + hex(flags));
        return FILE_REFUSED;
    }
  }
  FileEncoding encoding;
  switch (flags & ENCODING_MASK) {
    case 0:
    case ENCODING_ASCII: encoding = FileEncoding::Ascii; break;
    case ENCODING_UTF8: encoding = FileEncoding::Utf8; break;
    case ENCODING_UTF16: encoding = FileEncoding::Utf16; break;
    case ENCODING_UTF32: encoding = FileEncoding::Utf32; break;
    default:
      debug_at_level(errShowBug, "OPENFILE: bad flags (bad ENCODING): " + hex(flags));
      return FILE_REFUSED;
  }
  // Drops OR_ERROR, so it does not hinder reuse: 0x210001 and 0x210000 both give 0x210000.
  // Defaults are not filled in, so flags 0 and FOR_BINARY count as different.
  const uint32_t kept = flags & OPEN_FLAGS_KEPT;

  int same = 0;
  // A reused file is returned without consulting the redirects or the filter again, which is why
  // the lazily closed files must be really closed when either changes.
  switch (find_same_name(filename, kept, same)) {
    case Found::None: break;
    case Found::InUse:
      debug_at_level(errBug, "Opening " + filename + " twice! Probably a mistake");
      // Only a warning: the open goes on and gets a number of its own.
      break;
    case Found::Reuse:
      // A write-only open must start from an empty file, so it is never reused.
      if (access == FileAccess::Write) {
        file_close(same);
        break;
      }
      // The file still stands where its last user left it. Position 1 is the first byte; 0 would
      // mean staying put.
      if (mode != FileMode::Append && file_seek(same, 1) != FILE_OK) {
        debug_at_level(errError,
                       "OPENFILE: couldn't reset file position when reusing open file " + filename);
        file_close(same);
        break;
      }
      fnum = same;
      return FILE_OK;
    case Found::Mismatch: file_close(same); break;
  }

  bool redirected = false;
  // Only the path handed to the system changes; the filter, the table entry and the messages keep
  // the name as given.
  const std::string opened = redirected_name(filename, redirected);
  // A read of a redirected lump that is not there yet is no failure.
  const bool counted = redirected && (flags & (FOR_OUTPUT | FOR_APPEND | ACCESS_WRITE | ACCESS_READ_WRITE));
  bool hooked = false;
  bool read_only = false;
  if (OpenFileFilter filter = open_filter.load()) {
    int writing = (flags & (FOR_OUTPUT | FOR_APPEND | ACCESS_WRITE | ACCESS_READ_WRITE)) ? -1 : 0;
    bool writable = hooked_files_writable;
    std::string name_copy = filename;
    switch (filter(name_copy, writing, writable ? -1 : 0)) {
      case FILTER_HOOK:
        hooked = true;
        // Read only means the file is neither created nor emptied either,
        // whatever the mode asked for.
        read_only = !writable;
        // A file gets one driver, and the hooked one is built from the plain driver, so it cannot
        // also convert text.
        if (encoding != FileEncoding::Ascii) {
          debug_at_level(errShowBug, "OPENFILE: ENCODING not implemented for hooked files");
          return FILE_REFUSED;
        }
        break;
      case FILTER_PLAIN: break;
      case FILTER_DENY:
        if (counted) note_redirected_failure();
        return FILE_REFUSED;
      case FILTER_HIDE:
        if (counted) note_redirected_failure();
        return FILE_NOT_FOUND;
      default:
        debug_report_fmt(errFatalError, "filelayer", __LINE__,
                         "OPENFILE: Invalid action returned by filter function");
        return FILE_REFUSED;
    }
  }

  const FileDriver& driver = hooked ? hooked_driver
                             : encoding != FileEncoding::Ascii ? encoding_driver
                                                               : plain_driver;
  int code = 0;
  int err = 0;
  {
    // Held from picking the number until its entry and close hook are in place, so that two opens
    // cannot pick the same number.
    std::lock_guard<std::recursive_mutex> table(table_mutex());
    int n = lowest_free_number();
    if (n == 0) {
      // The negative codes are local markers outside the FILE_ results; they are reported after
      // the table lock is released.
      code = -1;
    } else {
      bool occupied;
      {
        std::lock_guard<std::mutex> lock(openfiles_mutex());
        occupied = openfiles().slots[n] != nullptr;
      }
      if (occupied) {
        code = -2;
      } else {
        code = open_number(n, os_path(opened), mode, access, encoding, read_only, driver, err);
        if (code != 0 && counted) note_redirected_failure();
        if (code == 0) {
          slot_of(n)->redirected = redirected;
          auto entry = std::make_unique<OpenFileEntry>();
          entry->name = filename;
          entry->hooked = hooked;
          entry->flags = kept;
          entry->in_use = 1;
          {
            std::lock_guard<std::mutex> lock(openfiles_mutex());
            openfiles().slots[n] = std::move(entry);
          }
          // Installed only after the entry is stored, because the hook finds the entry through the
          // file number.
          slot_of(n)->ops.close = openfile_close_hook;
          fnum = n;
        }
      }
    }
  }
  if (code == -1) {
    debug_at_level(errShowError, "OPENFILE: too many open files");
    return FILE_REFUSED;
  }
  if (code == -2) {
    showbug("OPENFILE: open-file table out of step with the file numbers");
    return FILE_REFUSED;
  }
  if (code == 0) {
    record_opened_file(filename);  // named in a crash report
    return FILE_OK;
  }
  std::string why = win_error_str(err);
  // A missing file is an ordinary answer, so it is mentioned only when OR_ERROR is set.
  if (code != FILE_NOT_FOUND) {
    char num[16];
    std::snprintf(num, sizeof num, "%d", code);
    debug_at_level(errError,
                   "OPENFILE(" + filename + ", 0x" + hex(flags) + ")=" + num + ": " + why);
  }
  if (flags & OR_ERROR) debug_at_level(errShowError, "Couldn't open file " + filename + ": " + why);
  return code;
}

// A second call for the same name replaces its target. Targets are not looked up in turn: with a
// to b and b to c, opening a opens b.
void add_open_redirect(const std::string& name, const std::string& target) {
  const std::string normal = normal_path(name);
  std::lock_guard<std::mutex> lock(redirects().mutex);
  auto& names = redirects().names;
  for (auto& entry : names) {
    if (entry.first == normal) {
      entry.second = target;
      return;
    }
  }
  names.emplace_back(normal, target);
  any_redirect = true;
}

void remove_open_redirect(const std::string& name) {
  const std::string normal = normal_path(name);
  std::lock_guard<std::mutex> lock(redirects().mutex);
  auto& names = redirects().names;
  std::erase_if(names, [&](const auto& entry) { return entry.first == normal; });
  any_redirect = !names.empty();
}

int64_t redirected_write_failures() { return redirect_failures.load(); }

namespace filelayer_detail {
void note_redirected_failure() { redirect_failures += 1; }
}  // namespace filelayer_detail

int lazyclose(int fnum) {
  if (!lazy_close_enabled || fnum < 1 || fnum > 255) return file_close(fnum);
  // Plain is a number without an entry here, Double an entry already given up, and Keep one that
  // stays open.
  enum class Step { Plain, Double, Keep } step = Step::Plain;
  std::string name;
  bool purge = false;
  bool flush = false;
  {
    std::lock_guard<std::mutex> lock(openfiles_mutex());
    if (OpenFileEntry* e = openfiles().slots[fnum].get()) {
      if (e->in_use == 0) {
        step = Step::Double;
        name = e->name;
      } else {
        step = Step::Keep;
        // With three files kept, this one becomes the fourth. With four, all four are really
        // closed first and this one is then the only one kept.
        purge = openfiles().lazily_closed > 3;
        // A hooked file needs a flush only if a write got through; any other file is flushed
        // unless it was opened just for reading.
        flush = e->hooked ? e->dirty : !(e->flags & (FOR_INPUT | ACCESS_READ));
      }
    }
  }
  if (step == Step::Plain) return file_close(fnum);
  if (step == Step::Double) {
    debug_at_level(errBug, "Double [lazy]close of " + name);
    return 1;
  }
  // This file's in_use is still 1 at this point, so the purge passes over it.
  if (purge) really_close_lazy_files();
  // The data must be on disk as after a real close: a lazily closed file may
  // be read through another stream, or copied.
  if (flush) file_flush(fnum);
  std::lock_guard<std::mutex> lock(openfiles_mutex());
  // Looked up afresh, because the mutex was free during the purge and the flush and the entry may
  // have gone.
  if (OpenFileEntry* e = openfiles().slots[fnum].get()) {
    e->in_use = 0;
    e->dirty = false;
    // Each entry with in_use 0 is counted once; whoever claims or removes it lowers the count.
    ++openfiles().lazily_closed;
  }
  return 0;
}

void really_close_lazy_files() {
  std::unique_lock<std::mutex> lock(openfiles_mutex());
  OpenFilesTable& t = openfiles();
  if (t.lazily_closed == 0) return;
  for (int n = 0; n < 256; ++n) {
    OpenFileEntry* e = t.slots[n].get();
    if (!e || e->in_use != 0) continue;
    // Claimed before the mutex is released, so that no OPENFILE reuses the file while it is being
    // closed and the close hook sees no double close.
    e->in_use = 1;
    --t.lazily_closed;
    // The close hook locks this mutex itself and would block if it were still held. The entry
    // pointer is not used after this, as the close frees the entry.
    lock.unlock();
    file_close(n);
    lock.lock();
  }
}

namespace {
// A count rather than a flag, so that nested probes work: the thread stops probing when the
// outermost one ends.
thread_local int open_probes = 0;
}  // namespace

OpenProbe::OpenProbe() { ++open_probes; }
OpenProbe::~OpenProbe() { --open_probes; }
bool opening_to_probe() { return open_probes > 0; }

void set_openfile_hook(OpenFileFilter filter, bool hooked_writable, bool lazy_close) {
  open_filter = filter;
  hooked_files_writable = hooked_writable;
  lazy_close_enabled = lazy_close;
  // Comes after the new settings are stored, so a file kept open under the old filter has to pass
  // the new one when it is next opened.
  really_close_lazy_files();
}

std::string openfile_name(int fnum) {
  if (fnum >= 1 && fnum <= 255) {
    std::lock_guard<std::mutex> lock(openfiles_mutex());
    // Returns a copy made under the lock; a lazily closed file still has its name.
    if (OpenFileEntry* e = openfiles().slots[fnum].get()) return e->name;
  }
  return "<Non-OPENFILE file>";
}

int lazily_closed_count() {
  std::lock_guard<std::mutex> lock(openfiles_mutex());
  return openfiles().lazily_closed;
}
