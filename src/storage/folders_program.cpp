// The folders the program works with: data, settings, documents, support
// utilities and help; the folder variables and the start-up's file filter.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "storage/embed.h"
#include "storage/folders.h"
#include "storage/folders_internal.h"

using folders_detail::join_path;

// Works out where the program reads and writes by trying candidate folders in a fixed order and
// taking the first that passes a test on disk. The lookups build on app_dir, which is joined to
// names directly and so must be empty or end in a separator. The variables here start empty and
// are not filled by these functions, which only return paths. Support lookup reads settings_dir
// and help lookup reads desktop_dir, so both must be set first or those candidates are skipped.
std::string settings_dir;
std::string documents_dir;
std::string desktop_dir;
std::string tmpdir;
std::string workingdir;

std::string finddatapath(const std::string& name, int kind, bool error_if_missing) {
  if (name.empty()) {
    if (error_if_missing) showbug("finddatafile/dir: blank filename");
    return "";
  }
  // Installed data wins over embedded data, and the current folder comes last. With app_dir
  // "/opt/q/" and name "a.bmp", this tries "/opt/q/data/a.bmp", then "/opt/q/a.bmp". The type must
  // equal kind, so a folder named like a wanted file is passed over.
  for (const std::string& candidate : {app_dir + "data/" + name, app_dir + name}) {
    if (get_file_type(candidate) == kind) return candidate;
  }
  if (embedded_file_lookup(name)) return "res://" + name;
  for (const std::string& candidate : {"data/" + name, name}) {
    if (get_file_type(candidate) == kind) return candidate;
  }
  if (error_if_missing) {
    showerror_at("Data " + std::string(kind == fileTypeFile ? "file" : "directory") + " data/" +
                     name + " not found. The QUENDARO apparently isn't installed properly. " +
                     "Try reinstalling.",
                 false, false);
  }
  return "";
}

std::string finddatafile(const std::string& name, bool error_if_missing) {
  return finddatapath(name, fileTypeFile, error_if_missing);
}

std::string finddatadir(const std::string& name, bool error_if_missing) {
  return finddatapath(name, fileTypeDirectory, error_if_missing);
}

std::string get_data_dir() {
  if (!app_dir.empty() && isdir(app_dir + "data")) return app_dir + "data";
  if (isdir("data")) return "data";
  // makedir also answers 0 for a folder that exists already, so "" comes back only when creation
  // really failed.
  return makedir("data") == 0 ? "data" : "";
}

std::string get_settings_dir() {
  std::string appdata = os_appdata_dir();
  std::string dir =
      !appdata.empty() ? join_path(appdata, "QUENDARO") : join_path(app_dir, "QUENDARO-settings");
  dir = trim_trailing_slashes(dir);
  if (!isdir(dir)) {
    // A new account may not have its configuration folder yet; without it
    // the first setting written would fail.
    const std::string parent = trim_trailing_slashes(trimfilename(dir));
    // makedir creates a single level, so the parent has to come first. A failure is only logged,
    // and the path is returned regardless.
    if (!appdata.empty() && !parent.empty() && !isdir(parent)) makedir(parent);
    makedir(dir);
  }
  return dir;
}

std::string get_home_dir() { return os_home_dir(); }

std::string get_documents_dir() {
  std::string docs = special_folder_paths();
  if (!docs.empty() && diriswriteable(docs)) return trim_trailing_slashes(docs);
  std::string home = get_home_dir();
  if (!home.empty() && diriswriteable(join_path(home, "Desktop")))
    return join_path(home, "Desktop");
  // "" stands for the current folder. Its full path is returned, so the result still holds if the
  // current folder changes later.
  if (diriswriteable("")) {
    std::string cwd = os_get_cwd();
    if (!cwd.empty()) return cwd;
  }
  return trim_trailing_slashes(app_dir);
}

std::string get_support_dir(bool create) {
  std::string beside_program = app_dir + "support";
  // An empty settings_dir would put the folder at the root: leave it out.
  std::string in_settings = settings_dir.empty() ? "" : join_path(settings_dir, "support");
  // Both places are checked for an existing folder before either is created, so utilities already
  // stored in the settings folder are not hidden by a new empty folder beside the program.
  if (isdir(beside_program)) return beside_program;
  if (!in_settings.empty() && isdir(in_settings)) return in_settings;
  if (!create) return "";
  if (makedir(beside_program) == 0) return beside_program;
  if (!in_settings.empty() && makedir(in_settings) == 0) return in_settings;
  showerror_at("Could not find or create a directory for support utilities", false, false);
  return "";
}

bool help_dir_has(const std::string& dir, const std::string& helpfile) {
  if (helpfile.empty()) return isdir(dir);
  return fileisreadable(join_path(dir, helpfile));
}

std::string get_desktop_dir() {
  const std::string xdg = os_getenv("XDG_DESKTOP_DIR");
  // A relative value is ignored, since it would depend on the current folder.
  if (!xdg.empty() && xdg[0] == '/') return trim_trailing_slashes(xdg);
  const std::string home = get_home_dir();
  return home.empty() ? "" : join_path(home, "Desktop");
}

std::string get_help_dir(const std::string& helpfile) {
  // The desktop copy is where an author edits help; then the program's own
  // help, then the one installed with its data.
  if (!desktop_dir.empty()) {
    std::string desk_help = join_path(desktop_dir, "qndhelp");
    if (help_dir_has(desk_help, helpfile)) return desk_help;
  }
  std::string app_help = join_path(app_dir, "qndhelp");
  if (help_dir_has(app_help, helpfile)) return app_help;
  if (!app_dir.empty() && isdir(app_dir + "data")) {
    std::string data_help = join_path(app_dir + "data", "qndhelp");
    if (help_dir_has(data_help, helpfile)) return data_help;
  }
  // Returned without a test, so callers must cope with a folder that does not exist.
  return app_dir + "qndhelp";
}

std::string load_help_file(const std::string& helpkey, bool& found) {
  std::string dir = get_help_dir(helpkey + ".txt");
  if (isdir(dir)) {
    bool ok = false;
    std::string text = read_file_as_string(join_path(dir, helpkey + ".txt"), false, ok);
    if (ok) {
      found = true;
      return normalize_newlines(text, "\n");
    }
  }
  found = false;
  // The message is returned as ordinary text, so only found tells it from real help.
  return "No help found for \"" + helpkey + "\"";
}

std::string get_system_info() { return system_info_text(); }

FilterAction game_file_filter(const std::string& filename, int, int) {
  // Only the end of the name counts: "logs/c_debug.txt" is plain, "c_debug.txt.bak" is hooked.
  // Neither answer is FILTER_DENY, so killfile is never refused by this filter.
  return ends_with(filename, "_debug.txt") ? FILTER_PLAIN : FILTER_HOOK;
}
