// This run's temporary folder: its keep-alive file, ending before any device
// is up, and the clean-up of the folders that dead runs left beside it.
#pragma once
#include <string>

// tmpdir := a fresh private folder of this run (create_temp_dir); fatal when
// none can be made.
void create_run_tmpdir();
// (Re)writes tmpdir + "keepalive.tmp" as "YYYY-MM-DD HH:MM:SS" (local time).
// The file stays open under an exclusive lock for the whole run, so other
// runs can tell this folder is alive whatever its date says.
void write_keepalive_file();
// Closes the keep-alive file and lets its lock go (before tmpdir is deleted).
void release_keepalive_file();
// Ends the program from the command line (version, help, embedded files, a
// failed editor channel): deletes tmpdir first, then terminate_program.
[[noreturn]] void end_before_devices(int exit_code);

// Whether name is one that create_temp_dir makes: "quendaro", 14 digits,
// ".", 1 to 3 digits, ".tmp".
bool is_run_tmpdir_name(const std::string& name);
// Deletes the temporary folders of runs that are dead: siblings of tmpdir
// with a run folder's name, real folders of this user, whose keep-alive file
// nobody holds locked, dead for more than 3 days by their keep-alive date or
// (without one) more than 14 days by the date in their name. Every folder
// looked at is logged ("Ignore ..." or "CLEAN ...").
void clean_dead_tmpdirs();
