// Writing text boxes and menus back in the record forms their readers take:
// cut lines and choices, the odd-placed condition words, free item records
// reused before new ones are appended, and the default main menu.
#include <gtest/gtest.h>

#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "gamedata/needs_menus.h"
#include "gamedata/record_sizes.h"
#include "menus/menu_def.h"
#include "menus/menu_save.h"
#include "menus/textbox.h"
#include "menus/textbox_save.h"
#include "support/game_folder.h"
#include "support/test_files.h"

namespace {

// Saves text boxes and menus into a temporary folder, then checks the raw bytes at fixed offsets
// and reads the records back through the loaders, so a writer and a reader that agree on a wrong
// place are still caught. The global gen array supplies the highest valid record numbers, which a
// test sets before saving. word_at reads a signed 16-bit value stored low byte first: F9 FF gives
// -7. It returns 0 when either byte lies past the end, so a file that is too short fails a
// comparison instead of being read out of bounds.
int16_t word_at(const std::string& bytes, size_t at) {
  if (at + 1 >= bytes.size()) return 0;
  return int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

class MenuWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    gen.assign(500, 0);
    write_file(dir.at("binsize.bin"), fixtures::word_bytes(fixtures::current_binsize));
    // The game member was built before SetUp ran, so sizes read before binsize.bin existed must be
    // dropped.
    clear_record_sizes_cache();
  }
  void TearDown() override {
    clear_record_sizes_cache();
    gen.assign(500, 0);
  }
  std::string file(const std::string& name) const { return read_file(dir.at(name)); }
  bool logged(const std::string& part) const { return file("g_debug.txt").find(part) != std::string::npos; }
  MenuFiles files() const { return {dir.at("menus.bin"), dir.at("menuitem.bin")}; }

  // Must stay above game: members are built in order, game needs the path, and the folder is then
  // removed after the game closes.
  fixtures::TempDir dir{"qnd_menu_writers"};
  GameInFolder game{dir.path()};
};

TEST_F(MenuWriters, TextBoxFieldsLandWhereTheReaderTakesThem) {
  // gen[39] is the highest text box number, so record 1 is accepted here; the next test sets it to
  // 0 and the same number is refused.
  gen[39] = 1;
  gen[80] = 5;
  gen[35] = 3;  // heroes the hero fields may name
  TextBox box;
  box.text[0] = std::string(40, 'L');
  box.text[7] = "end";
  // Two different bytes show the order in which the word is stored.
  box.instead_condition = 0x1234;
  box.hero_lock = -2;
  box.has_choices = -1;
  box.backdrop_transparent = -1;
  box.choice_caption = {std::string(20, 'c'), "No"};
  box.choice_tag = {-7, 8};
  box.music = 4;
  box.menu_record = 5;
  box.portrait_palette = -1;
  box.load_slot = 3;
  SaveTextBox(box, 1);
  const std::string bytes = file("game.say");
  // Saving record 1 into a missing file also makes room for record 0: 2 * 422 = 844 bytes, with
  // record 1 starting at 422.
  ASSERT_EQ(bytes.size(), 2u * 422);
  const std::string record = bytes.substr(422);
  EXPECT_EQ(record.substr(0, 38), std::string(38, 'L'));
  EXPECT_EQ(uint8_t(record[305]), 0x34);
  EXPECT_EQ(uint8_t(record[306]), 0x12);
  EXPECT_EQ(word_at(record, 305 + 40), -2);
  // 0x41 is bits 0 and 6, one for each of the two flags set above.
  EXPECT_EQ(uint8_t(record[348]), 0x41);
  // The caption field covers bytes 349 to 363, so a longer caption would run into the tag word at
  // 364. The second choice's tag lies 18 bytes further, at 382.
  EXPECT_EQ(record.substr(349, 15), std::string(15, 'c'));
  EXPECT_EQ(word_at(record, 364), -7);
  EXPECT_EQ(word_at(record, 382), 8);

  TextBox back;
  LoadTextBox(back, 1);
  EXPECT_EQ(back.text[0], std::string(38, 'L'));
  EXPECT_EQ(back.text[7], "end");
  EXPECT_EQ(back.hero_lock, -2);
  EXPECT_EQ(back.choice_caption[0], std::string(15, 'c'));
  EXPECT_EQ(back.choice_caption[1], "No");
  EXPECT_EQ(back.choice_tag[0], -7);
  EXPECT_EQ(back.has_choices, -1);
  EXPECT_EQ(back.backdrop_transparent, -1);
  EXPECT_EQ(back.no_box, 0);
  EXPECT_EQ(back.music, 4);
  EXPECT_EQ(back.menu_record, 5);
  EXPECT_EQ(back.portrait_palette, -1);
  EXPECT_EQ(back.load_slot, 3);
}

TEST_F(MenuWriters, TextBoxOutsideTheGameIsNotWritten) {
  gen[39] = 0;
  SaveTextBox(TextBox{}, 1);
  SaveTextBox(TextBox{}, -1);
  EXPECT_TRUE(logged("SaveTextBox: invalid record: 1"));
  EXPECT_TRUE(logged("SaveTextBox: invalid record: -1"));
  // Both numbers are refused before anything is written, so the file has no content.
  EXPECT_EQ(file("game.say"), "");
}

TEST_F(MenuWriters, ItemsFillFreeRecordsThenAppend) {
  // Records 0..6: 0, 1, 3, 4, 6 belong to menu 4 (stored as 5); 2 and 5 free.
  gen[80] = 2;
  // gen[81] is the last index, so 6 means seven records.
  gen[81] = 6;
  std::string items;
  for (int r = 0; r <= 6; ++r) {
    std::string record(68, '\0');
    // The first word is the owning menu's number plus one, which leaves 0 to mark a free record.
    // Setting the low byte alone is enough for 5.
    if (r != 2 && r != 5) record[0] = 5;
    items += record;
  }
  write_file(dir.at("menuitem.bin"), items);
  MenuDef menu;
  append_menudef_item(menu, std::string(45, 'x'), 4, 12);
  append_menudef_item(menu, "second", 2, 1);
  append_menudef_item(menu, "third", 3, 7);
  menu.item_list[0]->extra = {1, 0, 3};
  menu.item_list[0]->close_on_select = -1;
  menu.item_list[0]->col = 9;
  menu.name = "Main";
  menu.item_spacing = 2;
  menu.disabled_color = 6;
  menu.cancel_menu = 3;
  save_menu_record(files(), menu, 1);
  const std::string written = file("menuitem.bin");
  // Three items meet two free records, 2 and 5, so one is appended as record 7 and the file grows
  // to eight records.
  EXPECT_EQ(gen[81], 7);
  ASSERT_EQ(written.size(), 8u * 68);
  // Menu 1 is stored as 2. Within a record the caption length is at byte 2, the caption at 4 and
  // the sort order at 42, right after its 38 characters.
  EXPECT_EQ(word_at(written, 2 * 68), 2) << "item 0 in free record 2";
  EXPECT_EQ(word_at(written, 2 * 68 + 2), 38) << "caption cut to 38";
  EXPECT_EQ(written.substr(2 * 68 + 4, 38), std::string(38, 'x'));
  EXPECT_EQ(word_at(written, 5 * 68 + 42), 1) << "item 1 in free record 5";
  EXPECT_EQ(word_at(written, 7 * 68 + 42), 2) << "item 2 appended";
  EXPECT_EQ(word_at(written, 0), 5) << "another menu's item kept";

  MenuDef back;
  load_menu_def(files(), back, 1);
  EXPECT_EQ(back.name, "Main");
  EXPECT_EQ(back.item_spacing, 2);
  EXPECT_EQ(back.disabled_color, 6);
  EXPECT_EQ(back.cancel_menu, 3);
  ASSERT_EQ(back.item_list.size(), 3u);
  EXPECT_EQ(back.item_list[0]->subtype, 12);
  EXPECT_EQ(back.item_list[0]->extra.values(), (std::vector<int32_t>{1, 0, 3}));
  EXPECT_EQ(back.item_list[0]->close_on_select, -1);
  EXPECT_EQ(back.item_list[0]->col, 9);
  // The items lie in records 2, 5 and 7 among another menu's, and the stored sort order puts them
  // back in sequence.
  EXPECT_EQ(back.item_list[2]->caption, "third");

  // Saving again frees the menu's records first and reuses them.
  save_menu_items(files(), back, 1);
  // Without that reuse the three items would be appended as records 8 to 10 and this would be 10.
  EXPECT_EQ(gen[81], 7);
}

TEST_F(MenuWriters, DefaultMenuFileFromNothing) {
  gen[80] = 0;
  gen[81] = 0;
  write_default_menu_file(dir.at("menus.bin"), dir.at("menuitem.bin"), true);
  MenuDef menu;
  load_menu_def(files(), menu, 0);
  ASSERT_EQ(menu.item_list.size(), 12u);
  // Twelve items use records 0 to 11, so the last index is 11. The writer updates gen[81] itself,
  // starting from the 0 set above.
  EXPECT_EQ(gen[81], 11);
  EXPECT_EQ(menu.item_list[0]->subtype, 0);
  EXPECT_EQ(menu.item_list[5]->hide_disabled, -1);
  EXPECT_EQ(menu.item_list[9]->subtype, 18);
  EXPECT_EQ(menu.item_list[10]->subtype, 19);
  EXPECT_EQ(menu.item_list[11]->subtype, 10);
  EXPECT_EQ(menu.translucent, -1);
  EXPECT_EQ(menu.min_chars, 14);
}

}  // namespace
