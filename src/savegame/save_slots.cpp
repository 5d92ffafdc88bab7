// The save folder and the slot operations the menus, text boxes, scripts
// and debug keys share.
#include "savegame/save_slots.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/paths.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "core/needs_debug.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "storage/settings.h"

// Works out where saves live, tells which slots are in use, erases slots and loads their globals
// alone. init_save_folder has to run first, because it fills old_savefile and savedir, from which
// save_slot_file builds each path. A slot is looked for as a .rsav file first and then in the old
// save format, and gen supplies the number of slots.
std::string savedir;
std::string old_savefile;

namespace {

constexpr int kGenSaveSlots = 197;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// folder + "/" + name, spelled as an existing folder there whose name differs
// only in letter case, when there is one.
std::string folder_anycase(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  findfiles(folder, "*", findKindFolders, true, found);
  const std::string wanted = lower(name);
  // An exact match is tried over the whole list first, so with both Game.saves and game.saves
  // present the spelling asked for wins.
  for (const std::string& f : found)
    if (f == name) return folder + "/" + f;
  for (const std::string& f : found)
    if (lower(f) == wanted) return folder + "/" + f;
  return folder + "/" + name;
}

std::string game_folder() {
  // Trailing slashes go first so that the trim removes the game's own name and leaves its parent
  // folder.
  std::string folder = trimfilename(trim_trailing_slashes(game_path));
  return folder.empty() ? "." : folder;
}

}  // namespace

std::string game_save_name() {
  std::string name = fixfilename(
      Reload::GetString(Reload::Ext::NodeByPath(get_general_reld(), "/saved_games/savename")));
  // A name of dots only would make the folder "..saves" and the like: as
  // good as no name.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || c == ' '; }))
    name.clear();
  if (name.empty()) name = trimextension(trimpath(trim_trailing_slashes(game_path)));
  return name;
}

std::string settings_game_folder(const std::string& save_name) {
  // An empty name means the running game's own settings folder; another name gets a folder under
  // settings_dir, created on demand.
  if (save_name.empty()) return add_trailing_slash(game_settings_dir);
  const std::string folder = folder_anycase(settings_dir, save_name);
  if (!isdir(folder)) makedir(folder);
  return folder + "/";
}

void init_save_folder() {
  const std::string name = game_save_name();
  const std::string folder = game_folder();
  old_savefile = folder + "/" + name + ".sav";
  // Saves go beside the game when that folder can be written, as foo.saves for the name foo;
  // otherwise they go into a saves folder inside the game's settings folder.
  if (diriswriteable(folder)) savedir = folder_anycase(folder, name + ".saves");
  else savedir = settings_game_folder(name) + "saves";
  if (!isdir(savedir)) makedir(savedir);
  debugline("savedir: " + savedir);
}

int normal_save_slot_count() {
  const int32_t n = gen.size() > size_t(kGenSaveSlots) ? gen[kGenSaveSlots] : 0;
  // 0 stands for the default of 4. A negative count is returned as it is, and is_normal_save_slot
  // then accepts no slot.
  return n == 0 ? 4 : n;
}

bool is_normal_save_slot(int slot, const std::string& prefix) {
  return prefix.empty() && slot >= 0 && slot <= 999 && slot < normal_save_slot_count();
}

bool save_prefix_ok(const std::string& prefix) {
  return prefix.find('/') == std::string::npos && prefix.find('\\') == std::string::npos &&
         trimpath(prefix) == prefix;
}

std::string save_slot_file(int slot, const std::string& prefix) {
  return savedir + "/" + prefix + std::to_string(slot) + ".rsav";
}

bool new_save_slot_used(int slot, const std::string& prefix) {
  if (slot < 0) return false;
  const std::string file = save_slot_file(slot, prefix);
  if (!fileisreadable(file)) return false;
  Reload::Doc* doc = Reload::loaddocument(file, Reload::optQuietIfMissing);
  // A file that can be read but yields no document, or has no ver child, counts as unused.
  const bool used = doc && Reload::GetChildByName(Reload::DocumentRoot(doc), "ver");
  Reload::FreeDocument(doc);
  return used;
}

bool save_slot_used(int slot, const std::string& prefix) {
  if (!save_prefix_ok(prefix)) {
    warn_and_wait("save_slot_used: save slot prefix may not include path");
    return false;
  }
  if (new_save_slot_used(slot, prefix)) return true;
  return prefix.empty() && old_slot_version(slot) == 3;
}

int new_count_used_save_slots() {
  const int32_t words = gen.size() > size_t(kGenSaveSlots) ? gen[kGenSaveSlots] : 0;
  if (words < 0) return 0;
  // The highest slot to look at: a count of 0 gives 3, 6 gives 5, and 2000 is held to 999.
  const int last = std::min(words == 0 ? 3 : words - 1, 999);
  int count = 0;
  for (int slot = 0; slot <= last; ++slot) count += new_save_slot_used(slot, "") ? 1 : 0;
  return count;
}

int count_used_save_slots() {
  const int count = new_count_used_save_slots();
  // Old slots are counted when there is no new save at all; the two counts are not added together.
  if (count > 0) return count;
  int old = 0;
  for (int slot = 0; slot < 4; ++slot) old += old_slot_version(slot) == 3 ? 1 : 0;
  return old;
}

void erase_save_slot(int slot) {
  if (slot < 0) return;
  safe_unlink(save_slot_file(slot));
  // The old slot has to be cleared as well, or save_slot_used could still find the slot in use.
  clear_old_slot_version(slot);
}

void new_load_globals_only(int slot, int first, int last) {
  const std::string file = save_slot_file(slot);
  if (!fileisreadable(file)) return;
  Reload::Doc* doc = Reload::loaddocument(file, Reload::optQuietIfMissing);
  if (!doc) return;
  current_save_slot = slot;
  gamestate_globals_from_reload(Reload::GetChildByName(Reload::DocumentRoot(doc), "script"), first,
                                last);
  Reload::FreeDocument(doc);
  current_save_slot = -1;
}

void load_slot_globals(int slot, int first, int last) {
  // The ids index global_variables directly below, so the range is cut to 0..kLastGlobal: -5 to 10
  // becomes 0 to 10. Zeroing then gives both loaders a cleared range to fill.
  first = std::max(first, 0);
  last = std::min(last, kLastGlobal);
  const int previous = frame_timer.switch_to(kFrameFileIO);
  for (int id = first; id <= last; ++id) global_variables[size_t(id)] = 0;
  if (fileisreadable(save_slot_file(slot))) new_load_globals_only(slot, first, last);
  else old_load_globals_only(slot, first, last);
  frame_timer.switch_to(previous);
}
