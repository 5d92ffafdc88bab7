// Reading menus from "menus.bin" and "menuitem.bin": fields and flags, the
// position bytes, sort order with duplicates, gaps and damaged slots, stored
// lengths past their fields, a wrong item count, the visible-first item
// array, and cursor placement.
#include <gtest/gtest.h>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "gamedata/record_sizes.h"
#include "menus/menu_def.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using fixtures::MenuItemRecord;
using fixtures::MenuRecord;

// Writes menu and item records into a temporary folder, loads them with load_menu_def and compares
// the resulting MenuDef with what was stored; later tests build menus in memory and check item
// order, cursor placement and the volume menu's look. Loading depends on shared state: the global
// gen array holds the record counts, and binsize.bin supplies record sizes through a cache. SetUp
// therefore replaces gen and clears the cache, and TearDown clears it again and puts gen back.
// Tests that load call write() first, because it fills both files and the counts.
class MenuDefs : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    gen.assign(gen_length, 0);
    game = std::make_unique<GameInFolder>(dir.path());
    write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    // Sizes cached by an earlier test would stay in use unless the cache is dropped once the new
    // binsize.bin is in place.
    clear_record_sizes_cache();
    files = MenuFiles{dir.path() + "/menus.bin", dir.path() + "/menuitem.bin"};
  }
  void TearDown() override {
    game.reset();
    clear_record_sizes_cache();
    gen = saved_gen;
  }
  // Writes the files and the two record counts as a game would hold them.
  void write(const std::vector<MenuRecord>& menus) {
    fixtures::GameData data;
    data.gen.assign(500, 0);
    fixtures::add_menus(data, menus);
    for (const auto& lump : data.extra) write_file(dir.path() + "/" + lump.name, lump.data);
    gen[80] = data.gen[80];
    // gen[81] is the index of the last item record, not the number of records: two items give 1.
    gen[81] = data.gen[81];
  }
  static std::vector<std::string> captions(const MenuDef& menu) {
    std::vector<std::string> out;
    // Goes through items, the display order, rather than item_list, so hidden items show up where
    // the rebuild put them.
    for (const MenuDefItem* item : menu.items) out.push_back(item->caption);
    return out;
  }

  fixtures::TempDir dir{"qnd_menu_def"};
  std::unique_ptr<GameInFolder> game;
  std::vector<int32_t> saved_gen;
  MenuFiles files;
};

TEST_F(MenuDefs, FieldsFlagsAndPositions) {
  MenuRecord m{.name = "Main", .box_style = 3, .text_color = -5, .max_rows = 6,
               .bits = (1 << 0) | (1 << 10) | (1 << 13), .offset_x = -4, .offset_y = 7,
               .anchor_horiz = -1, .anchor_vert = 1, .text_align = 0, .min_chars = 10,
               .max_chars = 12, .border = -2, .on_close_script = 9, .cancel_menu = 2,
               .item_spacing = 3, .disabled_color = 8};
  m.items.push_back({.caption = "Run", .type = 4, .subtype = 77, .enable_tag1 = 5,
                     .hide_disabled = true, .extra = {0, 6, -2}, .col = 4});
  write({m});
  MenuDef menu;
  load_menu_def(files, menu, 0);
  EXPECT_EQ(menu.record, 0);
  EXPECT_EQ(menu.name, "Main");
  EXPECT_EQ(menu.box_style, 3);
  EXPECT_EQ(menu.text_color, -5);
  EXPECT_EQ(menu.max_rows, 6);
  // Set flags are held as -1 and clear ones as 0. Bit 0 of the record gives translucent and bit 10
  // gives remember_selection.
  EXPECT_EQ(menu.translucent, -1);
  EXPECT_EQ(menu.remember_selection, -1);
  EXPECT_EQ(menu.no_box, 0);
  // The record stores 1 + 1024 + 8192 = 9217 and 1 + 1024 = 1025 comes back.
  EXPECT_EQ(menu_flags_to_bits(menu), (1 << 0) | (1 << 10));   // bit 13 ignored
  EXPECT_EQ(menu.offset.x, -4);
  EXPECT_EQ(menu.offset.y, 7);
  // Position values are stored as -1, 0 or 1 and held as 0, 1 or 2: the stored -1 loads as 0, 1 as
  // 2, and the text_align of 0 as 1.
  EXPECT_EQ(menu.anchor_horiz, 0);
  EXPECT_EQ(menu.anchor_vert, 2);
  EXPECT_EQ(menu.text_align, 1);
  EXPECT_EQ(menu.align_horiz, 1);
  EXPECT_EQ(menu.cancel_menu, 2);
  EXPECT_EQ(menu.item_spacing, 3);
  EXPECT_EQ(menu.disabled_color, 8);
  ASSERT_EQ(menu.items.size(), 1u);
  const MenuDefItem& item = *menu.items[0];
  EXPECT_EQ(item.caption, "Run");
  EXPECT_EQ(item.type, 4);
  EXPECT_EQ(item.subtype, 77);
  EXPECT_EQ(item.enable_tag1, 5);
  EXPECT_EQ(item.hide_disabled, -1);
  EXPECT_EQ(item.extra.values(), (std::vector<int32_t>{0, 6, -2}));
  EXPECT_EQ(item.col, 4);
}

TEST_F(MenuDefs, RecordOutOfRangeGivesAnEmptyMenu) {
  write({MenuRecord{.name = "Only"}});
  MenuDef menu;
  // The old name must vanish even though no record is read, so the loader has to empty the menu
  // before it gives up on a bad number.
  menu.name = "stale";
  load_menu_def(files, menu, 99);
  EXPECT_EQ(menu.record, -1);
  EXPECT_TRUE(menu.name.empty());
  EXPECT_TRUE(menu.items.empty());
  load_menu_def(files, menu, -5);
  EXPECT_EQ(menu.record, -1);
}

TEST_F(MenuDefs, SortOrderDuplicatesGapsAndDamage) {
  MenuRecord m{.name = "M"};
  m.items.push_back({.caption = "B", .sort_order = 1});
  m.items.push_back({.caption = "A", .sort_order = 0});
  m.items.push_back({.caption = "A2", .sort_order = 0});   // later record wins
  m.items.push_back({.caption = "D", .sort_order = 4});    // slots 2, 3 are gaps
  m.items.push_back({.caption = "X", .sort_order = 30000});
  m.items.push_back({.caption = "Y", .sort_order = -3});
  write({m});
  LogCapture log;
  MenuDef menu;
  load_menu_def(files, menu, 0);
  // Slots 0, 1 and 4 are filled once the two bad orders are dropped. The array closes up over
  // empty slots 2 and 3, so captions() meets no null pointer.
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"A2", "B", "D"}));
  EXPECT_EQ(log.count("could not be found in"), 1);   // one line for both gaps
  EXPECT_TRUE(log.contains("menu 0 item 2 could not be found in " + files.items_file));
  EXPECT_TRUE(log.contains("bad sort order 30000"));
  EXPECT_TRUE(log.contains("bad sort order -3"));
}

TEST_F(MenuDefs, StoredLengthsAreCutToTheirFields) {
  // The name field takes 20 characters and the caption field 38. Using the stored 300 and 2000 as
  // they are would pull bytes from beyond the field into the text.
  MenuRecord m{.name = std::string(20, 'n'), .name_length = 300};
  m.items.push_back({.caption = std::string(38, 'c'), .caption_length = 2000});
  write({m});
  MenuDef menu;
  load_menu_def(files, menu, 0);
  EXPECT_EQ(menu.name, std::string(20, 'n'));
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items[0]->caption, std::string(38, 'c'));
}

TEST_F(MenuDefs, WrongItemCountIsCorrectedWithAMessage) {
  MenuRecord m{.name = "M"};
  m.items.push_back({.caption = "one"});
  m.items.push_back({.caption = "two"});
  write({m});
  // Has to follow write(), which sets gen[81] itself. With two items the last index is 1, while 7
  // claims eight records.
  gen[81] = 7;
  LogCapture log;
  MenuDef menu;
  load_menu_def(files, menu, 0);
  EXPECT_TRUE(log.contains("menuitem.bin record count sanity check failed 7->1"));
  EXPECT_EQ(gen[81], 1);
  EXPECT_EQ(menu.items.size(), 2u);
  // A file whose length is not a multiple of the record size rounds.
  std::string bytes = read_file(files.items_file);
  // Two 68-byte records plus 30 bytes make 166, and 166 / 68 is about 2.4, which rounds to 2
  // records and so to last index 1.
  write_file(files.items_file, bytes + std::string(30, '\0'));
  load_menu_def(files, menu, 0);
  EXPECT_EQ(gen[81], 1);
}

TEST_F(MenuDefs, HiddenItemsGoToTheTailAndComeBack) {
  MenuDef menu;
  append_menudef_item(menu, "a");
  append_menudef_item(menu, "b");
  append_menudef_item(menu, "c");
  menu.item_list[0]->disabled = -1;
  menu.item_list[0]->hide_disabled = -1;
  // Changing the flags moves nothing by itself; the display array is put in order again by this
  // call.
  rebuild_menu_item_array(menu);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"b", "c", "a"}));
  // item_list kept its order throughout, so index 0 is still "a" and the rebuild can return it to
  // the front.
  menu.item_list[0]->disabled = 0;
  rebuild_menu_item_array(menu);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(MenuDefs, CursorToSelectable) {
  MenuDef menu;
  for (const char* c : {"a", "b", "c"}) append_menudef_item(menu, c);
  for (auto& item : menu.item_list) item->unselectable = -1;
  MenuState state;
  state.pt = 1;
  menu_cursor_to_selectable(menu, state);
  // With nothing selectable the cursor becomes -1, which callers must not use as an index.
  EXPECT_EQ(state.pt, -1);
  menu.item_list[2]->unselectable = 0;
  state.pt = 0;
  menu_cursor_to_selectable(menu, state);
  EXPECT_EQ(state.pt, 2);
  // Now both 0 and 2 qualify, so the result below tells the last selectable item from the first.
  menu.item_list[0]->unselectable = 0;
  state.pt = 7;   // out of range: the last selectable one
  menu_cursor_to_selectable(menu, state);
  EXPECT_EQ(state.pt, 2);
}

TEST_F(MenuDefs, VolumeMenuWithoutAGame) {
  const std::string saved = game_lump_prefix;
  game_lump_prefix.clear();
  MenuDef menu;
  build_volume_menu(menu);
  // Restored before the checks, because a failing ASSERT leaves the test at once and would skip
  // it.
  game_lump_prefix = saved;
  EXPECT_EQ(menu.translucent, -1);
  EXPECT_EQ(menu.min_chars, 10);
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0]->subtype, 18);
  EXPECT_EQ(menu.items[1]->subtype, 19);
}

TEST_F(MenuDefs, VolumeMenuTakesTheMainMenusLook) {
  // No bits are set here, so translucent loads as 0 below, whereas the menu built without a game
  // has -1.
  write({MenuRecord{.name = "Main", .box_style = 4, .text_color = 9, .border = 3}});
  const MenuFiles saved = menu_files;
  menu_files = files;   // start-up points it at the game's working folder
  MenuDef menu;
  build_volume_menu(menu);
  menu_files = saved;
  EXPECT_EQ(menu.box_style, 4);
  EXPECT_EQ(menu.text_color, 9);
  EXPECT_EQ(menu.border, 3);
  EXPECT_EQ(menu.translucent, 0);
}

}  // namespace
