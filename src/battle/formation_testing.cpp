// The formation tester's menu and its loop.
#include "battle/formation_testing.h"

#include <string>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "battle/battle_loop.h"
#include "battle/formation_testing_state.h"
#include "battle/needs_debug.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"   // vpage
#include "core/needs_gamedata.h"   // uilook
#include "core/needs_menus.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "gamedata/enemy_records.h"
#include "gamedata/formations.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/needs_game.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"

namespace formation_testing_state {

// Kept for the whole process: the set shown last and the row last left.
int32_t remembered_set = 0;
// A row index, header included; it is reused only while the set shown equals remembered_set.
int32_t remembered_row = 0;

}  // namespace formation_testing_state

using formation_testing_state::remembered_row;
using formation_testing_state::remembered_set;

namespace {

constexpr int kGenLastFormation = 37;
constexpr int kDescriptionChars = 35;
constexpr int kUiText = 13;
constexpr int kTileSize = 20;

void style_menu(MenuDef& menu) {
  menu.max_rows = 16;
  menu.anchor_vert = 0;
  menu.align_vert = 0;
  menu.offset.y = 10;
  menu.text_align = 0;
}

// The -1 in extra makes formation_test_row_formation report no formation for this row, so choosing
// it closes the menu without a battle.
void append_header(MenuDef& menu, const std::string& caption) {
  MenuDefItem& item = append_menudef_item_to_list(menu, caption);
  item.extra.assign(1, -1);
  item.disabled = -1;
}

// Does nothing if either page has no frame.
void copy_page(int from, int to) {
  Frame* src = vpage_frame(from);
  Frame* dest = vpage_frame(to);
  if (src && dest) frame_draw(src, nullptr, 0, 0, false, dest);
}

bool new_press(int code) { return (keyval(code) & 4) != 0; }

}  // namespace

// The 35-character limit applies to the description alone; the number and colon come on top of it.
void add_formation_test_item(MenuDef& menu, int32_t formation, const Formation& form, EnemyNames& names) {
  if (formation < 0) return;
  const std::string description =
      describe_formation_with(form, [&](int32_t enemy) { return names.name(enemy); });
  const std::string caption = std::to_string(formation) + ": " + description.substr(0, kDescriptionChars);
  append_menudef_item_to_list(menu, caption).extra.assign(1, formation);
}

// Returning a reference is sound because unordered_map keeps its elements in place when later
// names are added. It lives as long as this EnemyNames object.
const std::string& EnemyNames::name(int32_t enemy) {
  auto found = names_.find(enemy);
  if (found == names_.end()) found = names_.emplace(enemy, enemy_name(enemy, true)).first;
  return found->second;
}

int32_t formation_set_at_tile(int32_t x, int32_t y) {
  // A foe map shorter than its stated size (a damaged lump) has no sets.
  if (foemap.wide <= 0 || foemap.high <= 0 ||
      foemap.data.size() < size_t(foemap.wide) * size_t(foemap.high))
    return 0;
  return readblock(foemap.data.data(), foemap.wide, foemap.high, x, y, 0);
}

// Builds the rows first, then settles the cursor. In all mode the row index equals the formation
// number; in set mode a header sits at row 0 and the formations follow it, so the two differ and
// the number must be read from extra.
void open_formation_test_menu(FormationTestMenu& m, bool all) {
  clear_menudef(m.menu);
  style_menu(m.menu);
  int32_t default_cursor = 0;
  m.set = 0;
  EnemyNames names;
  if (all) {
    const std::vector<Formation> forms = load_formations(formation_tmp_file(), gen_word(kGenLastFormation));
    for (size_t f = 0; f < forms.size(); ++f) add_formation_test_item(m.menu, int32_t(f), forms[f], names);
  } else {
    // Integer division turns the leader's position into a tile: x 47 gives tile 2.
    m.set = formation_set_at_tile(herox(0) / kTileSize, heroy(0) / kTileSize);
    if (m.set == 0) {
      append_header(m.menu, "Formation set: None");
    } else {
      FormationSet fs;
      loadformationset(fs, m.set);
      append_header(m.menu, "Formation set: " + std::to_string(m.set) + " freq=" + std::to_string(fs.frequency));
      for (int32_t f : fs.formations) {
        // Negative entries are unused places in the set and get no row. A formation listed twice
        // gets two rows.
        if (f < 0) continue;
        Formation form;
        load_formation_tmp(form, f);
        add_formation_test_item(m.menu, f, form, names);
      }
      // Row 0 is the header, so the cursor starts on the first row below it.
      default_cursor = 1;
    }
  }
  // The rows went into the item list alone: the display order once.
  rebuild_menu_item_array(m.menu);
  // This comparison must come before remembered_set is overwritten on the next line, otherwise a
  // change of set would go unnoticed and the old row would be applied to a different list.
  if (m.set != remembered_set) remembered_row = default_cursor;
  remembered_set = m.set;
  m.state = MenuState{};
  m.state.active = -1;
  m.state.pt = remembered_row;
  // Runs last because it needs both the finished rows and the cursor position set above.
  setup_menustate_for_menudef(m.state, m.menu);
}

void leave_formation_test_menu(const FormationTestMenu& m) {
  remembered_row = m.state.pt;
  remembered_set = m.set;
}

int32_t formation_test_row_formation(const FormationTestMenu& m, int32_t index) {
  if (index < 0 || index >= int32_t(m.menu.items.size())) return -1;
  const MenuDefItem& item = *m.menu.items[size_t(index)];
  return item.extra.size() == 0 ? -1 : item.extra[0];
}

// Each pass reads input, acts on the row chosen, moves the cursor and then draws. Every way out is
// a break, so the code after the loop always stores the row and frees the page, also after a
// battle.
void battle_formation_testing_menu(int32_t all) {
  FormationTestMenu m;
  open_formation_test_menu(m, all != 0);
  // A copy of the screen as it was on opening; each pass paints it back before the menu, which
  // wipes the previous pass's drawing.
  const int background = duplicate_page(vpage);
  while (true) {
    setwait(55);
    setkeys();
    if (getquitflag() || new_press(ccCancel) || modal_dialog_unanswerable()) break;
    if (new_press(scF1)) show_help_viewer(all ? "game_all_formations_testing" : "game_formation_testing");
    // Tested before the cursor moves, so the choice applies to the row the player saw highlighted
    // on the last pass.
    if (enter_space_use_or_click(m.state)) {
      const int32_t formation = formation_test_row_formation(m, m.state.pt);
      // A header row, or no row at all, has no battle to start, so the menu closes.
      if (formation < 0) break;
      gameover_flag = false;
      gam.last_battle_result = battle_fight(formation) ? 1 : 0;
      // The map is prepared again after the battle, before the fade-in is queued.
      prepare_map(-1, 0);
      queue_fade_in(1, false);
      break;
    }
    handle_menu_cursor(m.state, ccUp, ccDown);
    copy_page(background, vpage);
    draw_menu(m.menu, m.state, vpage);
    if (Frame* page = vpage_frame(vpage)) {
      const std::string hint = "F1 Help";
      // Places the hint against the bottom edge: a page 200 high and a text 10 high give y 190.
      edgeprint(hint, 0, page->h - textsize(hint, 999999, 1).h, uilook[kUiText], vpage);
    }
    setvispage(vpage);
    dowait();
  }
  leave_formation_test_menu(m);
  setkeys();
  free_page(background);
}
