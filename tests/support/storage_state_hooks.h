// Resets and observers of the storage modules' state, for tests: each puts a
// module back to how a new process starts, or reads what it keeps to itself.
#pragma once
#include "storage/filelayer.h"  // OpenFileEntry
#include "storage/fileprompt.h"  // FilePromptIO

// Whether fnum is an open file number.
bool file_is_open(int fnum);
// Copies slot fnum of the open-file table into out; false when the slot is
// empty.
bool openfile_entry(int fnum, OpenFileEntry& out);
// Closes every open file number and puts the file layer back to how a new
// process starts (no filter, hooked files writable, lazy closing on).
void reset_filelayer_state();

// Empties the folder variables (except app_dir) and the owned-folder list.
void reset_folders_state();

// Puts the settings paths, the full-screen flag and the document holders
// back to how a new process starts.
void reset_settings_state();

// Replaces the keys, editors and prompts the file-name prompt runs on, and
// puts the program's own back.
void set_fileprompt_io(const FilePromptIO& io);
void reset_fileprompt_io();
