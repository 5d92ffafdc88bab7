// The writers that sit with the settings: the full-screen setting, the
// build-information node, and saving the general and persistent documents.
#include "core/debuglog.h"
#include "core/needs_backends.h"  // try_get_fullscreen
#include "core/needs_savegame.h"  // save_persist_reld
#include "core/version.h"
#include "storage/folders.h"      // workingdir
#include "storage/reload.h"
#include "storage/settings.h"

// Keeps the flags and the pointer that tell whether there is something to save, next to the
// writers they guard: each conditional save tests one of them and then calls its unconditional
// counterpart. Saving clears none of them, so a second call writes again. The full-screen choice
// becomes a settings line, the general document a serialized Reload tree.
bool fullscreen_state_changed = false;
Reload::Doc* gen_reld_doc = nullptr;
bool persist_reld_open = false;

std::string fullscreen_settings_file;

void save_fullscreen_setting() {
  bool fullscreen = false;
  if (!try_get_fullscreen(fullscreen)) return;
  // Both names can be empty when no game is loaded; write_ini_value then returns false without
  // touching a file.
  const std::string& file = fullscreen_settings_file.empty() ? game_config_file : fullscreen_settings_file;
  debugline("write " + file + " : game.gfx.fullscreen = " + std::to_string(fullscreen ? -1 : 0));
  // The key already carries "game.", so the lookup tries "game.game.gfx.fullscreen" first, then
  // this key, and appends a line when neither exists.
  write_ini_value(file, "game.gfx.fullscreen", fullscreen ? "YES" : "NO", true);
}

void save_fullscreen_setting_if_changed() {
  if (fullscreen_state_changed) save_fullscreen_setting();
}

void add_version_info_node(Reload::Node* parent, const std::string& nodename) {
  Reload::Node* node = Reload::SetChildString(parent, nodename, "QUENDARO");
  const int64_t branch_rev = version_branch_revision;
  const int64_t rev = version_revision;
  if (branch_rev != 0) {
    int64_t stored = Reload::GetChildInteger(node, "branch_revision", 0);
    // 12220 was written by builds that did not know their branch revision;
    // their revision says more.
    if (stored == 12220) stored = Reload::GetChildInteger(node, "revision", 0);
    if (branch_rev < stored) return;
    // The revision breaks a tie: with 500 stored under the same branch revision, a build at 499
    // stops here, while 500 or 501 goes on to write the fields.
    if (branch_rev == stored && rev < Reload::GetChildInteger(node, "revision", 0)) return;
  }
  Reload::SetChildString(node, "long_version", long_version() + build_options_text());
  Reload::SetChildString(node, "branch_name", version_branch_name);
  Reload::SetChildInteger(node, "build_date", version_build_date());
  if (rev != 0) Reload::SetChildInteger(node, "revision", rev);
  if (branch_rev != 0) Reload::SetChildInteger(node, "branch_revision", branch_rev);
}

void save_general_reld() {
  std::string folder = workingdir;
  // An empty workingdir stays empty, since a slash would turn the relative name into one at the
  // root.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  Reload::SerializeBin(folder + "general.reld", gen_reld_doc);
}

void save_general_reld_if_open() {
  if (gen_reld_doc) save_general_reld();
}

void save_persist_reld_if_open() {
  if (persist_reld_open) save_persist_reld();
}
