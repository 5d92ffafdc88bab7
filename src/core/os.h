// The platform layer: every call into the operating system goes through the
// functions declared here, so no other file includes a system header.
// This build is for Linux (POSIX); the names keep the ones the rest of the
// program knows, some of which come from the Windows calls they replace.
//
// Paths given to these functions may use "\" as well as "/" as separator;
// both are read as "/". Failures are logged (debuglog.h) with the text of
// the failing call's error (win_error_str) and answered with a neutral value.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Program folder and process

// The program's folder with a trailing "/", set once by set_app_dir.
extern std::string app_dir;
// Sets app_dir from the running program's path; "-appdir FOLDER" as the first
// two arguments (argv[1], argv[2]) overrides it when FOLDER exists.
void set_app_dir(int argc, const char* const* argv);
// Absolute path of the running program file, "" when it cannot be read.
std::string os_program_path();
int get_process_id();

// Current folder without a trailing "/" (except the root), "" on failure.
std::string os_get_cwd();
// Changes the current folder; false (and a log line) on failure.
bool os_set_cwd(const std::string& path);
// Value of an environment variable, "" when it is unset.
std::string os_getenv(const std::string& name);

// The folders the Windows environment variables name, on this platform.
// APPDATA: $XDG_CONFIG_HOME when absolute, else $HOME/.config ("" without HOME).
std::string os_appdata_dir();
// USERPROFILE: $HOME ("" when unset).
std::string os_home_dir();
// TEMP and TMP: $TMPDIR, else "/tmp".
std::string os_temp_dir();

// ---------------------------------------------------------------------------
// Errors and system information

// Text of an errno value (-1 = the current errno), without trailing line
// breaks. A value the system does not know gives
// "error 0x<code>; FormatMessage failed: error 0x<EINVAL>".
// Returned by value, so unlike the shared buffer of old it is safe anywhere.
std::string win_error_str(int code = -1);
// The runtime library's text for the current errno.
std::string errno_str();

// The code page that system_info_text reports: 1252 at start. Game text is
// 8-bit and kept as it is read; the number is this program's, not a locale's.
extern int os_codepage;
// "Linux <release> <machine> (<PRETTY_NAME of os-release>)", "" when uname fails.
std::string windows_version_text();
// windows_version_text() + ", character set: " + the locale's character set.
std::string system_info_text();
// Never under Wine on this platform: always null.
const char* running_on_wine();
// Always 0 here.
int is_windows_9x();

// The user's documents folder or the nearest existing substitute:
// $HOME/Documents, $HOME/My Documents, $HOME, else "/".
std::string special_folder_paths();
// The desktop size; this layer cannot ask a display, so it writes 0 and 0
// (values below 1 mean "not reported" to the caller, which asks the back end).
void get_screen_size(int* width, int* height);

// ---------------------------------------------------------------------------
// Late-bound system functions and dynamic libraries

// Optional Windows functions bound at start-up. None exists on this
// platform: they stay null, and callers take their "missing" path.
using GetProcessMemoryInfoFn = int (*)(void* process, void* counters, unsigned long size);
using GetProcessImageFileNameAFn = unsigned long (*)(void* process, char* name, unsigned long size);
using SHGetSpecialFolderPathAFn = int (*)(void* window, char* path, int csidl, int create);
extern GetProcessMemoryInfoFn GetProcessMemoryInfo;
extern GetProcessImageFileNameAFn GetProcessImageFileNameA;
extern SHGetSpecialFolderPathAFn SHGetSpecialFolderPathA;
// Recorded by os_dynamic_imports_init.
extern std::thread::id main_thread_id;
// Records the calling thread as the main thread and binds the functions
// above (nothing, here). Called once during early start-up.
void os_dynamic_imports_init();

// Handle of a library only if the process has it loaded already, else null.
// The handle holds a reference; dylib_free drops it (the library stays loaded).
void* dylib_noload(const std::string& libname);
// Loads a library (null on failure, with a log line); dylib_symbol finds an
// entry point in it (null when missing); dylib_free releases the handle.
void* dylib_load(const std::string& libname);
void* dylib_symbol(void* lib, const std::string& symbol);
void dylib_free(void* lib);

// ---------------------------------------------------------------------------
// Clipboard (UTF-8 text). The window handle is not needed on this platform.
// The clipboard is the X clipboard through the "xclip" program when it is
// installed and DISPLAY is set, else a store inside this process.

// The clipboard's text, "" when it holds none.
std::string WinGetClipboardText(void* window);
bool WinClipboardHasText(void* window);
// 0 on success, -1 on failure (reported at error level 1).
int WinSetClipboardText(void* window, const std::string& text);

// ---------------------------------------------------------------------------
// Thread-local storage

// A new slot index, or -1 when none can be made (0 is a valid slot here).
int tls_new();
void tls_free(int slot);
// The calling thread's value in the slot; null when never set.
void* tls_get(int slot);
void tls_set(int slot, void* value);

// ---------------------------------------------------------------------------
// File services

// Whole-file locks on an open stream, polled until time-out (ms). The read
// lock is shared, the write lock exclusive. -1 when locked, 0 on failure;
// path only names the file in messages.
int lock_file_for_read(std::FILE* fh, const std::string& path, int timeout_ms);
int lock_file_for_write(std::FILE* fh, const std::string& path, int timeout_ms);
// Non-zero on success.
int unlock_file(std::FILE* fh);
// Whether nobody holds a lock on the file: it is opened without following a
// link and an exclusive lock is tried once, never waited for, and let go
// again. A missing file is free; one that cannot be opened, or a link, is
// not. Nothing is logged.
bool os_file_lock_is_free(const std::string& path);
// A folder itself (a link to one is not), owned by this process's user.
bool os_is_own_real_dir(const std::string& path);
// Gives (writable non-zero) or takes away the owner's write permission; -1
// on success, 0 on failure. The other permission bits are kept.
int change_file_attributes(const std::string& path, int writable);
// Moves the file to its new name, replacing what is there; -1 when the file
// now lives under the new name, 0 when it could not be moved.
int rename_file_replacing(const std::string& from, const std::string& to);

// File types of get_file_type.
enum FileType : int {
  fileTypeNonexistent = 0,  // also when a folder on the way does not exist
  fileTypeFile = 1,
  fileTypeDirectory = 2,    // also the empty path
  fileTypeOther = 3,        // device, pipe, socket
  fileTypeError = 4,        // cannot be examined (logged)
};
FileType get_file_type(const std::string& path);
// Size of an existing regular file, -1 when it cannot be opened or sized.
int64_t get_file_size(const std::string& path);

// There are no drive letters here: the one root is "/".
int list_drives(std::vector<std::string>& drives);
// "" for a root that can be queried (no labels here), else "<not ready>".
std::string drive_label(const std::string& drive);
bool volume_present(const std::string& drive);

// Makes sure the file exists; an existing file is left as it is.
void touchfile(const std::string& filename);
// Flushes a stream and its data to the disk; false on failure.
bool os_fsync_file(std::FILE* fh);
// Flushes a folder's entries (a rename into it) to the disk; false on failure.
bool os_fsync_dir(const std::string& dir);
// Flushes the stream and asks the system to start writing length bytes from
// offset to the disk without waiting for them. Only a head start for a later
// os_fsync_file, which still must be called: false where the system has no
// such request or it failed, and nothing is lost then.
bool os_start_writeback(std::FILE* fh, uint64_t offset, uint64_t length);

// An append-only file kept open (the debug log): every os_append_write is
// one unbuffered write, so what it wrote is in the file when it returns,
// even if the process dies right after. Opened for appending, created when
// missing, closed on exec; -1 when it cannot be opened.
int os_append_open(const std::string& path);
// Writes all of the bytes at the file's end; false when that failed.
bool os_append_write(int fd, const char* data, size_t size);
// The open file's length, or -1 when it has been deleted (or cannot be
// examined): a log whose file went away is opened anew.
int64_t os_append_length(int fd);
void os_append_close(int fd);

// ---------------------------------------------------------------------------
// Fixed platform answers

int running_on_console();      // 0
int running_on_mobile();       // 0
int running_on_ouya();         // 0
int platform_query_true();     // -1
// No file is ever reported as locked by another process: 0.
int test_locked(const std::string& filename, int for_writing);
double ideal_ticks_per_second();  // 18.3

constexpr uint64_t byteswap64(uint64_t value) {
  uint64_t out = 0;
  for (int i = 0; i < 8; ++i) out = (out << 8) | ((value >> (8 * i)) & 0xFF);
  return out;
}

// True when the standard input is a terminal that a person can answer at.
bool os_stdin_is_terminal();

// ---------------------------------------------------------------------------
// Private folders (os_posix_folders.cpp)

// Creates the one folder (no parents) readable, writable and searchable by
// its owner only (mode 0700). Fails, without touching it, when anything
// already exists at the path, so an existing folder (or a link planted in
// its place) is never adopted. false on failure; errno is left set.
bool os_make_private_dir(const std::string& path);

// ---------------------------------------------------------------------------
// Unix-domain stream sockets (os_posix_socket.cpp), the transport of the
// editor channel. Every function reports the errno value of a failure in
// `error` rather than leaving it in errno, so that logging in between cannot
// change it. Descriptors are never inherited by child processes.

// Connects to the listening socket at path and returns its descriptor, or -1.
// Something other than a socket at the path fails with ENOTSOCK, a path too
// long for a socket address with ENAMETOOLONG.
int os_socket_connect(const std::string& path, int& error);
// Whether the process at the other end runs as this process's user, asked of
// the system (SO_PEERCRED), never of the peer. peer_uid receives its user id
// (-1 when it could not be asked; then the answer is false).
bool os_socket_peer_is_same_user(int fd, long& peer_uid, int& error);
// Reads what has arrived, up to size bytes, never waiting: the count (> 0),
// 0 when the other end has closed and everything was read, -1 when nothing
// is waiting, -2 on an error.
long os_socket_read_nowait(int fd, char* buffer, size_t size, int& error);
// Writes all size bytes, waiting while the other end is slow to read; the
// number written, less than size only on an error. A closed other end is an
// error (EPIPE), never a signal.
size_t os_socket_write_all(int fd, const char* bytes, size_t size, int& error);
void os_socket_close(int fd);

// ---------------------------------------------------------------------------
// Executable files (os_posix_exec.cpp), for finding helper programs.

// A regular file (links followed) that this process may execute.
bool os_is_executable_file(const std::string& path);
// Lets the owner execute the file (the other permission bits are kept);
// false on failure.
bool os_make_executable(const std::string& path);

// ---------------------------------------------------------------------------
// Last-chance signal handling (os_posix_crash.cpp)

// Installs the handler of SIGSEGV, SIGFPE, SIGILL, SIGBUS and SIGABRT (on an
// alternate stack, so a stack overflow is caught too). It appends the
// signal's fault text (os_set_crash_fault_texts), a line naming the signal
// and a back-trace to the report file, writes the fault text and the crash
// text to standard error (unless they are empty) and ends the process with
// 128 + the signal number. Only async-signal-safe calls are made in it.
void os_install_crash_handlers();
// What the handler uses: the report file (a relative path is taken from the
// current folder at the time of the crash), the text shown when the report
// was written and the one shown when it could not be. Longer values are cut
// to fixed buffers (4095 bytes for the path, 1023 for each text).
void os_set_crash_report(const std::string& report_path, const std::string& written_text,
                         const std::string& unwritten_text);
// The text that the handler writes first, to the report file and to
// standard error, for each crash signal: text_of_fault of the run-time
// fault the signal is (10 illegal instruction SIGILL, 11 floating point
// error SIGFPE, 12 segmentation violation SIGSEGV and SIGBUS, 14 abnormal
// termination SIGABRT), cut to 255 bytes.
void os_set_crash_fault_texts(std::string (*text_of_fault)(int code));
// Appends header (a line end is added) and a back-trace of the calling
// thread to the file; false when it cannot be opened.
bool os_write_backtrace(const std::string& path, const std::string& header);

// SIGINT, SIGTERM and SIGQUIT only raise a flag, which os_quit_signal_received
// reads and os_clear_quit_signal lowers. os_take_quit_signal lowers it too and
// names the signal that raised it (0 when none did).
void os_install_quit_signal_handlers();
bool os_quit_signal_received();
enum { kQuitSignalInterrupt = 1, kQuitSignalTerminate = 2, kQuitSignalQuit = 3 };
int os_take_quit_signal();
void os_clear_quit_signal();

// Whether a debugger traces this process; os_break_into_debugger raises the
// breakpoint signal, which without one would end the process.
bool os_debugger_attached();
void os_break_into_debugger();

// ---------------------------------------------------------------------------
// Child processes (os_posix_spawn.cpp)

// Starts argv[0] (looked up on PATH when it holds no "/") with argv as its
// argument vector; no shell takes part. Non-empty stdout_path / stderr_path
// receive the child's standard output / error (created or truncated, mode
// 0600); otherwise the child shares this process's. Descriptors other than
// 0-2 are not passed on. The process id, or -1 with `error` set (a program
// that cannot be run fails here, not in the child).
int os_spawn_process(const std::vector<std::string>& argv, const std::string& stdout_path,
                     const std::string& stderr_path, int& error);
// Waits up to timeout_ms (0 = only look, negative = for ever) for the child
// to end and reaps it: 1 when it has ended (exit_code = its exit status, or
// 128 + the signal that ended it), 0 when it still runs, -1 on failure.
int os_wait_process(int pid, int timeout_ms, int& exit_code, int& error);
// Sends SIGKILL; false with `error` set on failure.
bool os_kill_process(int pid, int& error);
// A background thread waits for the child, so that one nobody waits for any
// more leaves no zombie behind.
void os_reap_process_later(int pid);

// ---------------------------------------------------------------------------
// Large memory blocks (os_posix_memory.cpp)

// Zeroed, page-aligned memory of at least `bytes` bytes straight from the
// system, marked as a candidate for huge pages, so a large block costs a few
// page faults rather than one per 4 KiB; null when none is left.
void* os_map_memory(size_t bytes);
// Gives back a block of os_map_memory with the size it was asked with.
void os_unmap_memory(void* block, size_t bytes);
// Keeps a block of os_map_memory mapped but lets the system take its pages
// back whenever it needs them; until it does, writing to the block again
// costs no page faults. The contents become undefined.
void os_release_pages_lazily(void* block, size_t bytes);
