// Folders and paths: tests on paths, creating and deleting files and
// folders, listing a folder, small path-text helpers, text files as arrays
// of lines, and the folders the program works with.
//
// Plain functions over path strings. Paths that come in may use "/" or "\"
// as separator; paths built here use "/", the separator of this platform
// (add_trailing_slash adds "/", normalize_path turns every "\" into "/").
// Failures are logged through the debug log and answered with a neutral
// value; nothing is thrown. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/os.h"  // app_dir, FileType
#include "storage/filelayer.h"

// ---------------------------------------------------------------------------
// Folder variables, set once at start-up. app_dir lives in core/os.h.

// The user's settings folder (get_settings_dir); no trailing separator.
extern std::string settings_dir;
// The user's documents folder (get_documents_dir); no trailing separator.
extern std::string documents_dir;
// The user's desktop folder (get_desktop_dir), where the help folder an
// author edits lives; no trailing separator.
extern std::string desktop_dir;
// This run's temporary folder (create_temp_dir), with a trailing separator.
extern std::string tmpdir;
// The folder holding the current game's unlumped files ("playing.tmp" inside
// tmpdir, or a writable game folder played in place). Also declared in
// core/needs_game.h.
extern std::string workingdir;

// ---------------------------------------------------------------------------
// Tests on paths

// "nonexistent", "a file", "a directory", "a special file", "unreadable".
std::string file_type_name(int file_type);

bool isfile(const std::string& path);          // == fileisreadable
bool fileisreadable(const std::string& path);  // a regular file that opens for reading
bool real_isfile(const std::string& path);     // a regular file; nothing opened
bool fileiswriteable(
    const std::string& path);         // opens for read-write (a probe file is removed again)
bool isdir(const std::string& path);  // true for "" (the current folder)
bool path_is_missing(const std::string& path);  // type 0; false for ""
// A folder whose game files can be rewritten and where a new file can be made.
bool diriswriteable(const std::string& dir);
bool is_absolute_path(const std::string& path);
// Lower-cased and simplified, then compared as text.
bool paths_equal(const std::string& a, const std::string& b);
bool ends_with(const std::string& s, const std::string& suffix);

// ---------------------------------------------------------------------------
// Creating and deleting

// 0 on success or when the folder exists already, 1 on failure (logged).
int makedir(const std::string& path);
// Really closes the file layer's lazily closed files, then deletes the file.
bool killfile(const std::string& path);
// Deletes a regular file; anything else (missing, a folder) is left: true.
bool safe_unlink(const std::string& path);
// Deletes a folder, its files and, with recurse, its subfolders. Only ever
// inside a folder this program made itself (tmpdir, or one registered with
// register_owned_folder), resolved first; symbolic links are removed, never
// followed; "/" and the home folder are refused.
void killdir(const std::string& dir, bool recurse = false);
// Marks a folder that the program made (and so may delete with killdir).
// create_temp_dir registers its folder itself.
void register_owned_folder(const std::string& dir);

// ---------------------------------------------------------------------------
// Listing

// Kinds of findfiles and find_path_anycase.
constexpr int findKindFiles = 1;
constexpr int findKindFolders = 2;
constexpr int findKindAll = 10;

// Bare names of the entries of dir that match mask (Windows wildcard rules,
// letter case ignored; "" = "*.*", which also matches names without a dot)
// and are of kind, in the order the system lists them. Hidden entries (names
// beginning with ".") only with findhidden. Never "." or "..".
void findfiles(const std::string& dir, const std::string& mask, int kind, bool findhidden,
               std::vector<std::string>& results);
// The wildcard test of findfiles, exposed for its callers and tests.
bool findfiles_mask_match(const std::string& name, const std::string& mask);
// path unchanged unless it holds "*" or "?"; then folder + "/" + the first
// entry its file part matches (unchanged when none does).
std::string find_path_anycase(const std::string& path, int kind);

// ---------------------------------------------------------------------------
// Path text

std::string justextension(const std::string& path);
std::string normalize_path(const std::string& path);      // "\" -> "/"
std::string add_trailing_slash(const std::string& path);  // adds "/"
std::string get_drive_root(const std::string& path);
std::string get_path_root(const std::string& path);
std::string ancestor_dir(const std::string& dir, int levels);
std::string fixfilename(const std::string& name);
// A path given by a game: the cleaned relative path when it names a readable
// file or a folder, else a message ("Absolute path not allowed: ",
// "Can't find ", or "Path leaving its folder not allowed: " for one that climbs out with
// ".."). Tell them apart with isfile/isdir.
std::string find_relative_file(const std::string& path);

// ---------------------------------------------------------------------------
// Program folders

std::string finddatafile(const std::string& name, bool error_if_missing = true);
std::string finddatadir(const std::string& name, bool error_if_missing = true);
// kind: fileTypeFile or fileTypeDirectory.
std::string finddatapath(const std::string& name, int kind, bool error_if_missing);
std::string get_data_dir();
std::string get_settings_dir();
std::string get_documents_dir();
std::string get_home_dir();
std::string get_support_dir(bool create);
// A new private folder (mode 0700) for this run, with a trailing "/". Ends
// the program through fatal_error when none can be made.
std::string create_temp_dir();
int32_t tmpdir_age_days(const std::string& name);
bool help_dir_has(const std::string& dir, const std::string& helpfile);
// "qndhelp" on the desktop when it holds helpfile, else the program's, else
// the data folder's; with none holding it, the program's.
std::string get_help_dir(const std::string& helpfile);
// $XDG_DESKTOP_DIR when absolute, else $HOME/Desktop ("" without a home).
std::string get_desktop_dir();
std::string load_help_file(const std::string& helpkey, bool& found);
std::string get_system_info();

// ---------------------------------------------------------------------------
// Text files

bool lines_from_file(std::vector<std::string>& lines, const std::string& filename,
                     bool expect_exists = true);
bool lines_to_file(const std::vector<std::string>& lines, const std::string& filename,
                   const std::string& lineend = "\n");
std::string read_file_as_string(const std::string& filename, bool report_failure, bool& success);

// ---------------------------------------------------------------------------
// Other

// The file-layer filter of the start-up: the debug logs ("*_debug.txt")
// are plain, every other file goes through the write guard.
FilterAction game_file_filter(const std::string& filename, int writing, int writable);
