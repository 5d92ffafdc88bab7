/*
 * Puts the storage modules' globals back to start-up values between tests and gives a view of the
 * open-file table. The observers hold a lock while they look and hand back a bool or a copy, so no
 * pointer into the table escapes.
 */
#include "support/storage_state_hooks.h"

#include <mutex>

#include "storage/filelayer_filenum.h"
#include "storage/filelayer_state.h"
#include "storage/fileprompt_state.h"
#include "storage/folders.h"
#include "storage/folders_state.h"
#include "storage/settings.h"

bool file_is_open(int fnum) {
  std::lock_guard<std::recursive_mutex> lock(filelayer_detail::table_mutex());
  return filelayer_detail::slot_of(fnum) != nullptr;
}

bool openfile_entry(int fnum, OpenFileEntry& out) {
  // Number 0 and anything above 255 are refused before the array is indexed.
  if (fnum < 1 || fnum > 255) return false;
  std::lock_guard<std::mutex> lock(filelayer_state::openfiles_mutex());
  OpenFileEntry* e = filelayer_state::openfiles().slots[fnum].get();
  if (!e) return false;
  out = *e;
  return true;
}

void reset_filelayer_state() {
  // Also closes the lazily closed files for real.
  set_openfile_hook(nullptr, true, true);
  // Slot 0 is skipped, as file numbers run from 1 to 255. Each test drops the table lock before
  // file_close runs.
  for (int n = 1; n < 256; ++n)
    if (file_is_open(n)) file_close(n);
}

void reset_folders_state() {
  settings_dir.clear();
  documents_dir.clear();
  tmpdir.clear();
  workingdir.clear();
  folders_state::owned_folders().clear();
}

void reset_settings_state() {
  global_config_file.clear();
  game_config_file.clear();
  game_settings_dir.clear();
  fullscreen_state_changed = false;
  fullscreen_settings_file.clear();
  gen_reld_doc = nullptr;
  persist_reld_open = false;
}

void set_fileprompt_io(const FilePromptIO& io) { fileprompt_state::io = io; }
void reset_fileprompt_io() { fileprompt_state::io = fileprompt_state::default_io; }
