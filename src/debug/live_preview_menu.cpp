// The live preview menu: the reload policy of each part of the map, which
// parts scripts or the editor changed, and forced reloads.
#include <algorithm>
#include <string>
#include <vector>

#include "backends/display_needs.h"
#include "backends/input_state.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_game.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "debug/checkpoint.h"
#include "debug/editor_link.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_defs.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/list_menus.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "storage/folders.h"

namespace {

// Bottom edge at the bottom of the page.
constexpr int32_t kRelEndAligned = 80800000;

// A row that edits a reload policy. The pointer leads to the live record itself, so a changed mode
// counts from the next reload on without any copying back; low and high bound what the row may
// set.
struct PolicyItem {
  int32_t code;
  const char* caption;
  LumpReloadPart* part;
  int32_t low, high;
};

// Codes must stay within 10 to 20, the range the menu loop takes for editable rows. Only tiles,
// wallmap and npc instances go down to -1, since only their reload functions can merge. The foemap
// stops at 1 because its reload tests for mode 1 alone, so a 2 would act like "Never".
std::vector<PolicyItem> policy_items() {
  return {{10, "gen. map data", &lump_reloading.gmap, 0, 2},
          {11, "tilemap", &lump_reloading.maptiles, -1, 2},
          {12, "wallmap", &lump_reloading.passmap, -1, 2},
          {13, "foemap", &lump_reloading.foemap, 0, 1},
          {14, "zonemap", &lump_reloading.zonemap, 0, 2},
          {15, "npc instances", &lump_reloading.npcl, -1, 1},
          {16, "local npc defs.", &lump_reloading.npcd, 0, 2},
          {17, "global npc defs.", &lump_reload_global_npcs, 0, 2},
          {20, "scripts", &lump_reload_scripts, 0, 1}};
}

struct ForceItem {
  int32_t code;
  const char* caption;
  LumpReloadPart* part;
  bool scripts_change_it;
};

// The codes are the ones live_preview_activate switches on, so a row added here needs a case there
// as well.
std::vector<ForceItem> force_items() {
  return {{100, "general map data", &lump_reloading.gmap, true},
          {101, "tiles", &lump_reloading.maptiles, true},
          {102, "wallmap", &lump_reloading.passmap, true},
          {103, "foemap", &lump_reloading.foemap, true},
          {104, "zones", &lump_reloading.zonemap, true},
          {105, "npc instances", &lump_reloading.npcl, false},
          {106, "local npc defs.", &lump_reloading.npcd, true},
          {107, "global npc defs.", &lump_reload_global_npcs, true},
          {110, "scripts", &lump_reload_scripts, true}};
}

// The row is open to use when either side touched the part: dirty stands for changes made in the
// game, changed for a lump the editor saved. With both set on the tiles, for example, the help
// names scripts first and the editor after ", by".
void append_force_reload_item(std::vector<LivePreviewItem>& items, const ForceItem& f) {
  LivePreviewItem item;
  item.caption = std::string("Force reload of ") + f.caption;
  item.code = f.code;
  const LumpReloadPart& part = *f.part;
  if (!part.changed && !part.dirty) {
    item.help = "No changes";
    item.disabled = true;
  } else {
    item.help = "Modified by";
    const bool by_scripts = part.dirty && f.scripts_change_it;
    if (by_scripts) item.help += " scripts";
    if (by_scripts && part.changed) item.help += ", by";
    if (part.changed) item.help += " Vantor";
  }
  items.push_back(item);
}

// The state files go before the map is prepared, so that these saved parts cannot bring the old
// state back over the new lumps.
void reload_whole_map() {
  const int map = doors_current_map;
  for (const char* suffix : {"_map.tmp", "_l.reld.tmp", "_n.tmp", "_t.tmp", "_p.tmp", "_z.tmp"})
    safe_unlink(mapstatetempname(map, "map") + suffix);
  prepare_map_no_battle(false, true);
}

}  // namespace

// Mode 2 depends on the part's dirty flag: it reloads like 1 while the flag is clear and does
// nothing once it is set. A mode outside -1 to 2 gives an empty caption.
std::string reload_policy_caption(int32_t mode) {
  switch (mode) {
    case 0: return "Never";
    case 1: return "Always";
    case 2: return "If no in-game changes";
    case -1: return "Merge in-game changes";
    default: return "";
  }
}

// Built anew on each tick, so modes and flags show their present values. Under the editor there
// are 20 rows (2 fixed, 9 policies, 9 forced reloads); without it 10, as the policies and the
// script reload drop out.
std::vector<LivePreviewItem> build_live_preview_items() {
  const bool spawned = running_under_editor();
  std::vector<LivePreviewItem> items;
  items.push_back({"Exit", "", 1, false});
  items.push_back({"Reload map", "", 2, false});
  if (spawned) {
    for (const PolicyItem& p : policy_items())
      items.push_back({std::string("Reload ") + p.caption + ": " + reload_policy_caption(p.part->mode),
                       "", p.code, false});
    // This must directly follow the loop, while the last item is still the script policy.
    items.back().help += " (Read Help file!)";
  }
  for (const ForceItem& f : force_items()) {
    if (f.code == 110 && !spawned) continue;
    append_force_reload_item(items, f);
  }
  if (spawned) items.back().help += " (See F1 Help!)";
  return items;
}

// The grabber works on a copy, so the part only ever receives a clamped mode. False means that
// nothing was edited or that no policy has this code.
bool live_preview_edit_policy(int32_t code) {
  for (const PolicyItem& p : policy_items()) {
    if (p.code != code) continue;
    int32_t mode = p.part->mode;
    if (!int_value_grabber(mode, p.low, p.high)) return false;
    p.part->mode = std::clamp(mode, p.low, p.high);
    return true;
  }
  return false;
}

// Only Exit returns false, which ends the menu; unknown codes leave it open. The reloads that
// could merge get false here, so a forced reload replaces the live data whatever the part's mode
// is.
bool live_preview_activate(int32_t code) {
  switch (code) {
    case 1: return false;
    case 2: reload_whole_map(); break;
    case 100: reloadmap_gmap_no_tilesets(); break;
    case 101: reloadmap_tilemap_and_tilesets(false); break;
    case 102: reloadmap_passmap(false); break;
    case 103: reloadmap_foemap(); break;
    case 104: reloadmap_zonemap(); break;
    case 105: reloadmap_npcl(false); break;
    case 106: reloadmap_npcd(); break;
    case 107: load_global_npcs(); break;
    case 110:
      if (running_under_editor()) reload_scripts(true);
      break;
    default: break;
  }
  return true;
}

void live_preview_menu() {
  // The screen as it was, under the menu on every tick; drawing it first
  // also clears the help line of the item the cursor left.
  const int32_t background = duplicate_page(vpage);
  push_gfxio_state();
  ++engine_screen_count;   // an engine screen: its rows take clicks
  MenuState state;
  state.active = -1;
  for (;;) {
    setwait(55);
    setkeys();
    // This comes before the list is built, so lumps that arrived in this tick already show in the
    // flags and captions.
    if (running_under_editor()) reload_lumps_on_map();
    if (keyval(ccCancel) > 1 || modal_dialog_unanswerable()) break;
    if (keyval(scF1) > 1) show_help_viewer("game_live_preview_menu");
    const std::vector<LivePreviewItem> items = build_live_preview_items();
    state.first = 0;
    state.last = int32_t(items.size()) - 1;
    state.size = 22;
    if (keyval(ccUp) > 1) state.pt = std::max(0, state.pt - 1);
    if (keyval(ccDown) > 1) state.pt = std::min(state.last, state.pt + 1);
    // The list can shrink from 20 rows to 10 when the editor link ends, so the cursor is brought
    // back into range before it indexes items.
    state.pt = std::clamp(state.pt, 0, state.last);
    handle_menu_mouse(state);
    const LivePreviewItem& item = items[size_t(state.pt)];
    // Policy rows take their keys here and never reach live_preview_activate, so Enter on them
    // cannot close the menu or start a reload.
    if (item.code >= 10 && item.code <= 20) {
      live_preview_edit_policy(item.code);
    } else if (enter_space_use_or_click(state) && !item.disabled) {
      if (!live_preview_activate(item.code)) break;
    }
    std::vector<BasicMenuItem> rows;
    for (const LivePreviewItem& i : items) {
      BasicMenuItem row;
      row.text = i.caption;
      row.disabled = i.disabled ? -1 : 0;
      rows.push_back(row);
    }
    if (background >= 0) copy_between_pages(background, vpage);
    // Nine pixels a row and eight for the borders: 20 rows make a box 188 high.
    edgeboxstyle(0, 0, 320, 9 * int32_t(items.size()) + 8, 0, vpage);
    MenuOptions options;
    standardmenu(rows, state, 4, 4, vpage, options);
    if (!item.help.empty()) bare_textbox_fullwidth(item.help, -1, vpage, kRelEndAligned);
    setvispage(vpage);
    autosnap_checkpoint();
    dowait();
  }
  // Every way out of the loop is a break, so the count and the pushed state are always undone
  // here.
  --engine_screen_count;
  pop_gfxio_state();
  if (background >= 0) free_page(background);
}
