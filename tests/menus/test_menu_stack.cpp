// The open-menu stack, item activation and menu layout: raising instead of
// duplicating, closing from the middle, invalid slots, remembered cursors,
// script arguments, tag effects, closing before opening, and where boxes
// and captions land.
#include <gtest/gtest.h>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "gamedata/record_sizes.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/vpages.h"
#include "menus/display_settings.h"
#include "menus/menu_activate.h"
#include "menus/menu_draw.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using fixtures::MenuRecord;

// Opens, raises, activates and closes menus through the global stack, where menus and mstates run
// in parallel by slot and topmenu is the index of the last slot. SetUp writes three small menus,
// A, B and C as records 0 to 2, and points the global menu_files at them, because add_open_menu is
// given just a record number. The stack is emptied before and after a test so that open menus
// don't carry over. Slots shift when a menu is raised or closed, while handles stay with their
// menu.
class MenuStack : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    gen.assign(gen_length, 0);
    game = std::make_unique<GameInFolder>(dir.path());
    write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    clear_record_sizes_cache();
    menu_files = MenuFiles{dir.path() + "/menus.bin", dir.path() + "/menuitem.bin"};
    // Bit 10 makes B remember its cursor; A and C leave it clear.
    MenuRecord a{.name = "A"}, b{.name = "B", .bits = 1 << 10}, c{.name = "C"};
    // Type 2 opens the menu record given in subtype, here B, and close_on_select makes A close on
    // the way.
    a.items.push_back({.caption = "To B", .type = 2, .subtype = 1, .close_on_select = true});
    a.items.push_back({.caption = "Off", .set_tag = -5});
    a.items.push_back({.caption = "Nothing", .set_tag = 1});
    // Five items make the cursor position 3 used by RememberedCursor a valid one.
    for (const char* s : {"1", "2", "3", "4", "5"}) b.items.push_back({.caption = s});
    c.items.push_back({.caption = "C"});
    fixtures::GameData data;
    data.gen.assign(500, 0);
    fixtures::add_menus(data, {a, b, c});
    for (const auto& lump : data.extra) write_file(dir.path() + "/" + lump.name, lump.data);
    gen[80] = data.gen[80];
    gen[81] = data.gen[81];
    reset_menu_stack();
  }
  void TearDown() override {
    // Open menus go first, while the game they were loaded from is still there.
    reset_menu_stack();
    game.reset();
    clear_record_sizes_cache();
    gen = saved_gen;
  }
  // Lists record numbers from the bottom of the stack to the top, so the last entry belongs to
  // topmenu.
  std::vector<int32_t> records() {
    std::vector<int32_t> out;
    for (auto& m : menus) out.push_back(m->record);
    return out;
  }
  fixtures::TempDir dir{"qnd_menu_stack"};
  std::unique_ptr<GameInFolder> game;
  std::vector<int32_t> saved_gen;
};

TEST_F(MenuStack, OpenRaiseAndClose) {
  const int32_t ha = add_open_menu(0);
  const int32_t hb = add_open_menu(1);
  const int32_t hc = add_open_menu(2);
  EXPECT_LT(ha, hb);
  EXPECT_LT(hb, hc);
  EXPECT_EQ(add_open_menu(0), ha) << "raised, not opened twice";
  // Raising moved A from slot 0 to slot 2, and B and C each slid down one.
  EXPECT_EQ(records(), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_TRUE(mstates[2].active);
  EXPECT_FALSE(mstates[0].active);
  EXPECT_NE(add_open_menu(0, true), ha) << "a duplicate when allowed";
  // Slot 3 is the duplicate just opened. Removing it and then slot 0 takes the stack from {1, 2,
  // 0, 0} to {1, 2, 0} and then {2, 0}.
  remove_menu(3);
  remove_menu(0);   // from the middle: the others keep their order
  EXPECT_EQ(records(), (std::vector<int32_t>{2, 0}));
  EXPECT_TRUE(mstates[1].active);
  // A's handle still finds it after its slot changed from 2 to 1, while the handle of the closed B
  // gives -1.
  EXPECT_EQ(find_menu_handle(ha), 1);
  EXPECT_EQ(find_menu_handle(hb), -1);

  LogCapture log;
  remove_menu(7);
  EXPECT_TRUE(log.contains("remove_menu: invalid slot 7"));
  EXPECT_EQ(menus.size(), 2u);
}

TEST_F(MenuStack, RememberedCursor) {
  add_open_menu(1);
  mstates[topmenu].pt = 3;
  remove_menu(topmenu);
  // An empty stack has topmenu -1, so mstates[topmenu] may be used again only after the next
  // add_open_menu.
  EXPECT_EQ(topmenu, -1);
  add_open_menu(1);
  EXPECT_EQ(mstates[topmenu].pt, 3);
  remove_menu(topmenu);
  add_open_menu(2);
  EXPECT_EQ(mstates[topmenu].pt, 0) << "menu C does not remember";
}

TEST_F(MenuStack, ScriptArguments) {
  MenuDefItem item;
  item.handle = 42;
  auto values = [](const std::vector<ScriptArgument>& args) {
    std::vector<int32_t> v;
    for (const auto& a : args) v.push_back(a.value);
    return v;
  };
  EXPECT_EQ(values(menu_script_arguments(item, false)), (std::vector<int32_t>{0, 0, 0}));
  // Passing true puts the item's handle in front of the extras.
  EXPECT_EQ(values(menu_script_arguments(item, true)), (std::vector<int32_t>{42, 0, 0, 0}));
  EXPECT_EQ(menu_script_arguments(item, true)[0].name, "item handle");
  item.extra = {7, 0, 9};
  EXPECT_EQ(values(menu_script_arguments(item, false)), (std::vector<int32_t>{7, 0, 9}));
  item.close_on_select = -1;
  // An item that closes its menu passes 0 in place of its handle. The argument keeps its place, so
  // the extras don't shift.
  EXPECT_EQ(values(menu_script_arguments(item, true)), (std::vector<int32_t>{0, 7, 0, 9}));
  // Arguments stop at 32: the leading handle place plus 31 of the 40 extras, which makes index 31
  // an extra.
  item.extra.assign(40, 5);
  const auto many = menu_script_arguments(item, true);
  ASSERT_EQ(many.size(), 32u);
  EXPECT_EQ(many[31].value, 5);
  EXPECT_EQ(many[31].name, "extra");
}

TEST_F(MenuStack, ActivationTagsAndClosing) {
  set_tag(5, 1);
  add_open_menu(0);
  // This refers to a menu on the stack, so it must not be used after the last activation below,
  // which closes that menu.
  MenuDef& a = *menus[topmenu];
  EXPECT_TRUE(activate_menu_item(*a.items[1], topmenu));
  EXPECT_FALSE(tag_is_on(5)) << "set_tag -5 turns tag 5 off";
  set_tag(1, 0);
  EXPECT_TRUE(activate_menu_item(*a.items[2], topmenu));
  // The item closes its own menu before the target opens.
  EXPECT_TRUE(activate_menu_item(*a.items[0], topmenu));
  EXPECT_EQ(records(), (std::vector<int32_t>{1}));
}

// The window-mode items switch the display and mark the choice as the
// player's, so that it is stored with the game's settings.
TEST_F(MenuStack, WindowModeItemsSwitchTheDisplayAsThePlayerChose) {
  // A lambda without captures is needed to fit the plain function pointer, and it can reach this
  // vector only because it is static. Being static it also outlives the test, hence the clear().
  static std::vector<int32_t> switched;
  switched.clear();
  void (*const saved)(int32_t) = gfx_setwindowed;
  const int32_t saved_toggled = user_toggled_fullscreen;
  gfx_setwindowed = [](int32_t windowed) { switched.push_back(windowed); };
  user_toggled_fullscreen = 0;
  MenuDefItem windowed, fullscreen;
  windowed.type = fullscreen.type = 1;
  windowed.subtype = 16;
  fullscreen.subtype = 17;
  // Slot -1 stands for no open menu; these items belong to none.
  activate_menu_item(windowed, -1);
  EXPECT_EQ(user_toggled_fullscreen, -1);
  activate_menu_item(fullscreen, -1);
  gfx_setwindowed = saved;
  user_toggled_fullscreen = saved_toggled;
  EXPECT_EQ(switched, (std::vector<int32_t>{1, 0}));
}

TEST_F(MenuStack, Layout) {
  Frame* f = frame_new(320, 200, 1, true);
  const int page = register_page(f);
  // Gives up the local reference; the page stays usable until free_page at the end.
  frame_unload(&f);
  MenuState state;
  MenuDef menu;
  menu.min_chars = 5;
  append_menudef_item(menu, "Gone");
  menu.items[0]->disabled = -1;
  menu.items[0]->hide_disabled = -1;
  setup_menustate_for_menudef(state, menu);
  position_menu(state, menu, page);
  // Five characters of 8 pixels make 40, plus 8 pixels on each side. With no visible rows the
  // height is just the 16 pixels of margin.
  EXPECT_EQ(menu.rect.wide, 16 + 40) << "all hidden: an empty box";
  EXPECT_EQ(menu.rect.high, 16);

  MenuDef placed;
  placed.keep_on_screen = -1;
  placed.offset = XYPair{-5000, 0};
  append_menudef_item(placed, "x");
  setup_menustate_for_menudef(state, placed);
  position_menu(state, placed, page);
  // The offset of -5000 is pulled back to one pixel inside the left edge, not to 0.
  EXPECT_EQ(placed.rect.x, 1);

  MenuDef cut;
  cut.max_chars = 5;
  MenuDefItem item;
  item.caption = "abcdefghi";
  cut.text_align = 0;
  // Alignment 0 keeps the start of a long caption and alignment 2 keeps its end.
  EXPECT_EQ(get_menuitem_text(item, cut), "abcde");
  cut.text_align = 2;
  EXPECT_EQ(get_menuitem_text(item, cut), "efghi");
  item.caption.clear();
  item.type = 3;
  item.subtype = 4;
  EXPECT_EQ(get_menuitem_text(item, MenuDef{}), "Text Box 4");
  item.type = 2;
  item.subtype = 1;
  EXPECT_EQ(get_menuitem_text(item, MenuDef{}), "B") << "the record's name";
  // The last menu record is 2, so there is no name to look up and the number is shown instead.
  item.subtype = 9;
  EXPECT_EQ(get_menuitem_text(item, MenuDef{}), "Menu 9");
  free_page(page);
}

}  // namespace
