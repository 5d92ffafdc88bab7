// The frame of the save document: its root, version and build information,
// the order of the top-level children, and the reports of its readers.
#include "savegame/save_document.h"

#include <array>
#include <string>

#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_gfx.h"
#include "gamedata/game_opening.h"
#include "gfx/fades.h"
#include "savegame/achievements.h"
#include "savegame/save_report.h"
#include "storage/reload.h"
#include "storage/settings.h"

// Frames the save document. gamestate_to_reload writes the version and then calls one writer per
// part; gamestate_from_reload walks the children in document order and sends each to its reader
// through kTopChildren, then runs the readers of absent children with a null node. Achievements
// are held back until everything else is in place. The slot and prefix here are shared state that
// the reports use as their label, so they need to be set before saving or reading starts.
int32_t current_save_slot = -1;
std::string current_save_prefix;

void rsav_slot_error(const std::string& message) {
  debug("Save slot " + current_save_prefix + std::to_string(current_save_slot) + ": " + message);
}

namespace savereport {

// The other report functions go through here, so each message carries the given line number and
// reader name. That number is a label passed in by the caller, not taken from the source position.
void at(int line, const char* reader, const std::string& text) {
  rsav_slot_error("savegame:" + std::to_string(line) + ", in " + reader + ": " + text);
}
void unexpected(int line, const char* reader, const char* path, std::string_view name) {
  at(line, reader, std::string("unexpected node ") + path + std::string(name));
}
void missing(int line, const char* reader, const char* path) {
  at(line, reader, std::string("Did not see expected node ") + path);
}
void expected(int line, const char* reader, const char* path) {
  at(line, reader, std::string("Expected node ") + path + " missing");
}

}  // namespace savereport

void gamestate_to_reload(Reload::Node* root) {
  Reload::SetChildInteger(root, "ver", kSaveVersion);
  add_version_info_node(root, "game_client");
  gamestate_state_to_reload(root);
  gamestate_script_to_reload(root);
  gamestate_slices_to_reload(root);
  gamestate_maps_to_reload(root);
  gamestate_tags_to_reload(root);
  gamestate_onetime_to_reload(root);
  gamestate_party_to_reload(root);
  gamestate_inventory_to_reload(root);
  gamestate_shops_to_reload(root);
  gamestate_vehicle_to_reload(root);
  runtime_save(root);
}

namespace {

using Reader = void (*)(Reload::Node*);

// One row ties a child's name to its reader and to the number reported when the child is absent.
struct TopChild {
  const char* name;
  Reader reader;
  int missing_line;   // 0: silent when missing
};

// In the order the readers of missing children run.
constexpr std::array<TopChild, 10> kTopChildren{{
    {"state", gamestate_state_from_reload, 319},
    {"script", gamestate_script_from_reload, 320},
    {"maps", gamestate_maps_from_reload, 321},
    {"tags", gamestate_tags_from_reload, 322},
    {"onetime", gamestate_onetime_from_reload, 323},
    {"party", gamestate_party_from_reload, 324},
    {"inventory", gamestate_inventory_from_reload, 325},
    {"shops", gamestate_shops_from_reload, 326},
    {"vehicle", gamestate_vehicle_from_reload, 327},
    {"slices", gamestate_slices_from_reload, 0},
}};

void warn_newer_version() {
  rsav_slot_error("new save file on old game player. Some data might get lost");
  // The screen is faded in for the message and back to black afterwards, but only when the
  // graphics layer is up. Reading then goes on with whatever the document holds.
  if (graphics_layer_up()) fadein(500);
  pop_warning(
      std::string("This save file was created with a more recent version of the QUENDARO, and "
                  "some things will not load correctly. Download the latest version at ") +
      quendaro_download_address);
  if (graphics_layer_up()) fadeout_to_rgb(0, 0, 0, 500);
}

}  // namespace

void gamestate_from_reload(Reload::Node* root) {
  if (root && Reload::NodeName(root) != "rsav") rsav_slot_error("root node is not rsav");
  if (Reload::GetChildInteger(root, "ver") > kSaveVersion) warn_newer_version();
  // Cleared before any reader runs, so progress from the previous game does not remain.
  achievements_reset_state();
  std::array<bool, kTopChildren.size()> seen{};
  Reload::Node* achievements = nullptr;
  walk_save_node(root, [&](Reload::Node* ch, std::string_view name) {
    if (name == "ver" || name == "game_client") return;
    if (name == "achievements") {
      // Only remembered here, since its position among the children must not decide when it is
      // loaded. If the name occurs twice, the later node is used.
      achievements = ch;
      return;
    }
    for (size_t i = 0; i < kTopChildren.size(); ++i) {
      if (name == kTopChildren[i].name) {
        // Marks the child as handled so that the loop below does not run its reader again with
        // null. A repeated child still runs its reader each time it occurs.
        seen[i] = true;
        kTopChildren[i].reader(ch);
        return;
      }
    }
    savereport::unexpected(331, "gamestate_from_reload", "node:/", name);
  });
  for (size_t i = 0; i < kTopChildren.size(); ++i) {
    if (seen[i]) continue;
    if (kTopChildren[i].missing_line)
      savereport::missing(kTopChildren[i].missing_line, "gamestate_from_reload",
                          (std::string("node:/") + kTopChildren[i].name).c_str());
    // Readers must accept null: a document holding only "state" still runs the other nine. Absent
    // "slices" goes through here too, just without a report.
    kTopChildren[i].reader(nullptr);
  }
  // Last, so that the tags the readers set count for nothing.
  runtime_load(achievements);
}
