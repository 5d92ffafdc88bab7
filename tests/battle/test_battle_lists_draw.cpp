// The spell and item lists drawn over the battle: the places and colours of
// their captions, the lines and boxes, the item box's height by inventory
// size, and the plank form that Tab swaps in.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_item_list.h"
#include "battle/battle_lists_draw.h"
#include "battle/battle_loop.h"
#include "battle/battle_spell_list.h"
#include "battle/later_steps.h"
#include "battle/support_demo_party.h"
#include "core/bitarray.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/palettes.h"
#include "gfx/frame.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "storage/folders.h"

namespace {

using namespace battle_test;

// Each test sets up inventory, gen words or files first and then calls start(), after which bat
// and bslot are used. Tests that check positions read battle_list_texts, which needs no page,
// while the line and plank tests draw to a page of their own.
class BattleListsDraw : public DemoParty {
 protected:
  // Opens hero 0's first spell list. A failed ASSERT here leaves this helper but not the calling
  // test.
  void open_spells() {
    start();
    bat->hero_turn = 0;
    bat->spell_list_num = 0;
    open_battle_spell_list(*bat, *bslot, bat->herodefs);
    ASSERT_EQ(bat->menu_mode, 1);
  }
  // Rows are pitch bytes apart, so the offset is y * pitch + x. Nothing checks the range, so x and
  // y must lie on the page.
  int pixel(int page, int x, int y) {
    Frame* f = vpage_frame(page);
    return f->image[size_t(y) * size_t(f->pitch) + size_t(x)];
  }
};

TEST_F(BattleListsDraw, SpellCaptionsTheirPlacesAndColours) {
  open_spells();
  std::vector<BattleListText> t = battle_list_texts(*bat);
  // The order is fixed: 24 spell cells, the cancel caption at 24, then the description at 25 and
  // the cost at 26.
  ASSERT_EQ(t.size(), 24u + 1 + 2);
  EXPECT_EQ(t[0].text, "Heal      ");
  EXPECT_EQ(t[0].x, 16);
  EXPECT_EQ(t[0].y, 8);
  EXPECT_EQ(t[1].text, "Fire      ");
  EXPECT_EQ(t[1].x, 120);
  EXPECT_EQ(t[1].y, 8);
  // Cells run across three columns 104 pixels apart and down rows of 8. Cell 23 is column 2 of row
  // 7, so 16 + 2 * 104 and 8 + 7 * 8.
  EXPECT_EQ(t[23].x, 16 + 208);
  EXPECT_EQ(t[23].y, 8 + 56);
  EXPECT_EQ(t[24].text, bat->cancel_caption);
  EXPECT_EQ(t[24].x, 9);
  EXPECT_EQ(t[24].y, 90);
  // The cursor's spell: its cost ends at x 311.
  EXPECT_EQ(t[26].text, "5 MP 10/10");
  // The cost is right-aligned at 8 pixels a character: ten characters take 80, so this one starts
  // at 231.
  EXPECT_EQ(t[26].x + 8 * int(t[26].text.size()), 311);
  EXPECT_EQ(t[26].y, 90);
  EXPECT_EQ(t[25].x, 9);
  EXPECT_EQ(t[25].y, 77);

  // Colours by flash phase and usability.
  struct Case {
    int flash, mp;
    int cursor_fg, other_fg;
  };
  // The flash phase adds 1 to the cursor's colour index, 3 to 4 or 5 to 6. Running out of MP moves
  // the cursor from the 3/4 pair to 5/6 and the other spell from 1 to 2.
  const Case cases[] = {{0, 10, 3, 1}, {1, 10, 4, 1}, {0, 0, 5, 2}, {1, 0, 6, 2}};
  for (const Case& c : cases) {
    (*bslot)[0].stat.cur[statMP] = c.mp;
    // The list is opened again after the MP changes, so each case reads captions from a list built
    // with its own MP.
    open_battle_spell_list(*bat, *bslot, bat->herodefs);
    bat->flash = c.flash;
    t = battle_list_texts(*bat);
    EXPECT_EQ(t[0].fg, uilook[size_t(c.cursor_fg)]) << c.flash << " mp " << c.mp;
    EXPECT_EQ(t[0].bg, uilook[7]);
    EXPECT_EQ(t[1].fg, uilook[size_t(c.other_fg)]) << c.flash << " mp " << c.mp;
    EXPECT_EQ(t[1].bg, 0);
    EXPECT_EQ(t[24].fg, uilook[1]);
  }
  // On the cancel row: it flashes, and no description or cost is shown.
  bat->spell_cursor = kSpellCancelRow;
  bat->flash = 1;
  t = battle_list_texts(*bat);
  // 24 cells and the cancel caption: the last two entries are left out, so indexes 25 and 26 must
  // not be read here.
  ASSERT_EQ(t.size(), 25u);
  EXPECT_EQ(t[24].fg, uilook[4]);
  EXPECT_EQ(t[24].bg, uilook[7]);
  // Only the last 30 characters of a long cost.
  bat->spell_cursor = 0;
  // Forty characters are cut to the last thirty, which take 240 pixels and still end at 311.
  bat->spell_list[0].cost = std::string(10, 'a') + std::string(30, 'b');
  t = battle_list_texts(*bat);
  EXPECT_EQ(t[26].text, std::string(30, 'b'));
  EXPECT_EQ(t[26].x, 311 - 240);
}

TEST_F(BattleListsDraw, TheDescriptionLineOnlyUnderADescription) {
  load_master_and_uicolors(gen[78]);
  palette16_reload_cache();
  setfont(game_font_bits);
  open_spells();
  const int page = allocatepage(320, 200, 8);
  ASSERT_GE(page, 0);
  // Read after the palette and UI colours are loaded. The checks below tell the line from a
  // cleared page, whose pixels are 0.
  const int edge = boxlook[0].edgecol;
  clear_page(page, 0);
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_EQ(pixel(page, 200, 87), edge);
  EXPECT_NE(pixel(page, 200, 74), edge) << "Heal has no description";
  bat->spell_list[0].description = "Heals one ally";
  // Without clearing, pixels from the previous draw would remain and could satisfy the next check.
  clear_page(page, 0);
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_EQ(pixel(page, 200, 74), edge);
  // Nothing while no hero's turn is open, or during the victory display.
  clear_page(page, 0);
  bat->hero_turn = -1;
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_EQ(pixel(page, 200, 87), 0);
  free_page(page);
}

TEST_F(BattleListsDraw, TheItemBoxHeightFollowsTheInventorySize) {
  struct Case {
    int last, height;
  };
  // gen[85] is the last slot's number, so 11 means 12 slots in four rows of three: 8 + 4 * 8 = 40.
  // One row gives 16, and the 200 rows of 599 stop at 78.
  for (const Case c : {Case{599, 78}, Case{11, 40}, Case{2, 16}}) {
    gen[85] = c.last;
    EXPECT_EQ(battle_item_box_height(), c.height) << c.last;
  }
  getitem(0, 1);
  gen[85] = 599;
  start();
  bat->hero_turn = 0;
  bat->menu_mode = 2;
  checkitemusability(bat->item_list, *bslot, 0);
  // Cursor and top are slot numbers, not rows. Slot 31 is 25 places after slot 6, which puts it in
  // the second column of the ninth visible row.
  bat->item_cursor() = 31;
  bat->item_top() = 6;
  bat->item_text = "Restores a little HP";
  const int page = allocatepage(320, 200, 8);
  draw_battle_lists(*bat, *bslot, page);
  free_page(page);
  EXPECT_EQ(bat->item_rect.high, 76);
  // The menu state counts rows of three instead: 6 / 3 = 2, 31 / 3 = 10 and 599 / 3 = 199, rounded
  // down.
  EXPECT_EQ(bat->item_menu_state.top, 2);
  EXPECT_EQ(bat->item_menu_state.pt, 10);
  EXPECT_EQ(bat->item_menu_state.last, 199);

  std::vector<BattleListText> t = battle_list_texts(*bat);
  ASSERT_EQ(t.size(), 27u + 1) << "nine rows of three, and the description";
  EXPECT_EQ(t[0].x, 20);
  EXPECT_EQ(t[0].y, 8);
  EXPECT_EQ(t[25].x, 20 + 96);   // slot 31
  EXPECT_EQ(t[25].y, 8 + 64);
  EXPECT_EQ(t[25].fg, uilook[5 + size_t(bat->flash)]) << "an empty slot under the cursor";
  EXPECT_EQ(t.back().text, "Restores a little HP");
  EXPECT_EQ(t.back().x, 12);
  // The description sits 8 pixels below the box height of 78.
  EXPECT_EQ(t.back().y, 78 + 8);
  bat->item_top() = 0;
  bat->item_cursor() = 0;
  // Makes sure the Potion in slot 0 is marked usable, since the colour expected below depends on
  // it.
  ASSERT_EQ(readbit(bat->item_list, 0, 0), 1) << inventory[0].used << " " << inventory[0].id << " flash " << bat->flash;
  t = battle_list_texts(*bat);
  EXPECT_EQ(t[0].text.substr(0, 6), "Potion");
  EXPECT_EQ(t[0].fg, uilook[3 + size_t(bat->flash)]);
  EXPECT_EQ(t[1].fg, uilook[2]);
}

TEST_F(BattleListsDraw, TabShowsThePlankForm) {
  gen[85] = 11;
  getitem(0, 1);
  start();
  ASSERT_NE(bat->item_plank.m, nullptr);
  EXPECT_EQ(bat->item_plank.m->Parent, LookupSlice(SL_BATTLE_SUBMENU_AREA, bat->root));
  EXPECT_FALSE(bat->item_plank.m->Visible);
  bat->hero_turn = 0;
  bat->menu_mode = 2;
  checkitemusability(bat->item_list, *bslot, 0);
  refresh_battle_item_planks(*bat);
  int planks = 0;
  // Passing the previous match back in continues the search after it. Template planks are passed
  // over, leaving one plank for each of the 12 slots.
  for (Slice* s = LookupSlice(SL_PLANK_HOLDER, bat->item_plank.m); s;
       s = LookupSlice(SL_PLANK_HOLDER, bat->item_plank.m, -1, s))
    planks += s->Template ? 0 : 1;
  EXPECT_EQ(planks, 12);
  const int page = allocatepage(320, 200, 8);
  // A menu_swap of -1 selects the plank form, in which no captions are produced; 0 brings the text
  // list back.
  bat->menu_swap = -1;
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_TRUE(bat->item_plank.m->Visible);
  EXPECT_TRUE(battle_list_texts(*bat).empty());
  bat->menu_swap = 0;
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_FALSE(bat->item_plank.m->Visible);
  EXPECT_FALSE(battle_list_texts(*bat).empty());
  // Leaving the item menu must hide the plank even though menu_swap still asks for it.
  bat->menu_swap = -1;
  bat->menu_mode = 0;
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_FALSE(bat->item_plank.m->Visible);
  free_page(page);
}

// Ann falls with the plank menu up: with no turn open the tick's drawing
// still runs, and hides it.
TEST_F(BattleListsDraw, ThePlankGoesWhenTheHeroLosesTheTurn) {
  gen[85] = 11;
  getitem(0, 1);
  start();
  ASSERT_NE(bat->item_plank.m, nullptr);
  bat->hero_turn = 0;
  bat->menu_mode = 2;
  bat->menu_swap = -1;
  const int page = allocatepage(320, 200, 8);
  draw_battle_lists(*bat, *bslot, page);
  // Shown first, so that the final check proves a change and not a plank that never appeared.
  EXPECT_TRUE(bat->item_plank.m->Visible);
  (*bslot)[0].stat.cur[statHP] = 0;
  // Ann's HP of 0 makes this call close her turn. The test leaves menu_mode and menu_swap alone,
  // so hiding the plank rests on hero_turn being -1.
  check_battle_outcome(-1, *bat, *bslot, form);
  ASSERT_EQ(bat->hero_turn, -1);
  draw_battle_lists(*bat, *bslot, page);
  EXPECT_FALSE(bat->item_plank.m->Visible);
  free_page(page);
}

TEST_F(BattleListsDraw, AGameItemMenuThatDoesNotLoadIsReported) {
  // The broken file has to be in place before start(), which builds the item plank menu. A failed
  // load leaves the pointer null and the battle still starts.
  ASSERT_TRUE(fixtures::write_file_bytes(workingdir + "slicetree_40_0.reld", "not a tree"));
  start();
  EXPECT_EQ(bat->item_plank.m, nullptr);
  EXPECT_TRUE(logged("create_battle_item_menu : Couldn't load slices!"));
}

}  // namespace
