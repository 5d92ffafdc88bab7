// Reloading the game's compiled scripts after the editor recompiled them:
// idle scripts are dropped and load afresh; running ones are marked out of
// date and listed to the author.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "debug/editor_link.h"
#include "game/needs_debug.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"

// Set by the answer to the last prompt. It turns later reports into a short overlay message,
// except for forced reloads, which still ask.
bool script_reload_dont_tell = false;

namespace {

// A name from srcfiles.txt that stays in the script folder.
bool bare_file_name(const std::string& name) {
  // The name is appended to a folder and the result deleted, so a name such as "../x" must not
  // lead out of it.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos && name.find(':') == std::string::npos;
}

void delete_extracted_sources() {
  const std::string folder = script_temp_dir();
  safe_unlink(folder + "source.lumped");
  // Uses the table as it stands before reload_scripts calls read_srcfiles_txt, hence the call
  // order there.
  for (const SourceFileEntry& entry : script_source_files)
    if (bare_file_name(entry.filename)) safe_unlink(folder + entry.filename);
}

// The first readable file of the script, or "".
std::string script_file_of(int32_t id) {
  const std::string name = std::to_string(id);
  for (const std::string& path : {script_temp_dir() + name + ".qlz", script_temp_dir() + name + ".qlx",
                                  add_trailing_slash(workingdir) + name + ".qlx"}) {
    int fnum = 0;
    // Existing is not enough: the file is opened once to prove it readable, and closed before its
    // path is returned.
    if (isfile(path) && OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == FILE_OK) {
      file_close(fnum);
      return path;
    }
  }
  return "";
}

}  // namespace

void reload_scripts_changed_by_editor() {
  // The flag stays set while changed scripts are still in use, so a later call tries again.
  if (lump_reload_scripts.changed) reload_scripts(true);
}

void reload_scripts(bool forced) {
  really_close_lazy_files();
  delete_extracted_sources();
  load_qlp();
  read_srcfiles_txt();

  std::string modified_now, modified_earlier;
  int count = 0;
  for (ScriptData*& head : script_cache) {
    ScriptData* s = head;
    while (s) {
      // Taken before the script can be deleted, as s must not be read afterwards.
      ScriptData* next = s->next;
      if (s->refcount == 0) {
        delete_scriptdata(s);
        s = next;
        continue;
      }
      const int32_t id = std::abs(s->id);
      const std::string path = script_file_of(id);
      // A script whose file is gone keeps running as loaded and does not count as modified.
      if (path.empty()) {
        debugline("reload_scripts: " + scriptname(id) + " no longer exists!");
      } else if (file_hash_of(path) != s->file_hash) {
        // The sign still tells the last reload's finding: script 12 is listed as modified now and
        // becomes -12; next time it is listed as modified earlier and stays -12.
        ++count;
        (s->id < 0 ? modified_earlier : modified_now) += " " + scriptname(id);
        debugline("not reloading script " + scriptname(id) +
                  " because it's in use: refcount=" + std::to_string(s->refcount));
        s->id = -id;
      } else if (s->id < 0) {
        // The file matches the loaded code again, so the out-of-date mark is taken back.
        s->id = id;
      }
      s = next;
    }
  }

  std::string report;
  if (!modified_now.empty())
    report = "These scripts were modified but are in use and can't be reloaded yet:\n" + modified_now;
  if (!modified_earlier.empty()) {
    if (!report.empty()) report += "\n";
    report += "These scripts modified earlier still can't be reloaded:\n" + modified_earlier;
  }
  if (!report.empty()) {
    if (forced || !script_reload_dont_tell) {
      const int answer = multichoice_prompt(report, {"OK", "Don't tell me again"}, 0, 0);
      script_reload_dont_tell = answer == 1;
    } else {
      show_overlay_message(std::to_string(count) + " scripts not reloaded (see F5 menu)", 2.5);
    }
  } else {
    // Reached only when no script in use differs from its file; otherwise the change stays
    // pending.
    lump_reload_scripts.changed = false;
    show_overlay_message("Scripts successfully reloaded", 2.5);
  }
  renew_name_cache_generation();
}
