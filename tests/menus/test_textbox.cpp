// Text boxes: the stored record with its clamped fields and kept spaces,
// invalid numbers, heights by lines and shrink, the line-by-line reveal,
// instead chains and cycles, choices setting tags, and money limits.
#include <gtest/gtest.h>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "gfx/font.h"
#include "storage/reload.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"
#include "slices/slice_search.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_layout.h"
#include "slices/slice.h"
#include "gamedata/general_settings.h"
#include "game/game_state.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/textbox_lumps.h"
#include "game/needs_menus.h"
#include "gamedata/record_sizes.h"
#include "menus/menu_stack.h"
#include "menus/needs_game.h"
#include "menus/support_input.h"
#include "menus/textbox.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using fixtures::TextBoxRecord;

// Each test runs in a temporary game folder. Box loading also depends on global settings, the lump
// prefix and cached record sizes, so the fixture swaps these in and puts them back. Tests write
// their boxes with write() before loading any.
class TextBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals are saved before anything below overwrites them.
    saved_gen = gen;
    saved_prefix = game_lump_prefix;
    gen.assign(gen_length, 0);
    gen[80] = 0;
    game = std::make_unique<GameInFolder>(dir.path());
    write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    // The cache has to be dropped after binsize.bin is written, so that record sizes are read from
    // this folder and not kept from an earlier one.
    clear_record_sizes_cache();
    game_lump_prefix = dir.path() + "/game";
    reset_menu_stack();
  }
  void TearDown() override {
    // The shown box and the menus go first, while the game folder they were loaded from is still
    // open. The size cache is cleared again so that later tests do not inherit this folder's
    // sizes.
    reset_textbox_state();
    reset_menu_stack();
    game.reset();
    clear_record_sizes_cache();
    gen = saved_gen;
    game_lump_prefix = saved_prefix;
  }
  // Writes the boxes as one lump, numbered by their place in the vector; a second call replaces
  // the first. gen[39] is copied along so the live settings agree with the lump just written.
  void write(const std::vector<TextBoxRecord>& boxes) {
    fixtures::GameData data;
    data.gen.assign(500, 0);
    data.prefix = "game";
    fixtures::add_textboxes(data, boxes);
    write_file(dir.path() + "/" + data.extra[0].name, data.extra[0].data);
    gen[39] = data.gen[39];
  }
  fixtures::TempDir dir{"qnd_textbox"};
  std::unique_ptr<GameInFolder> game;
  std::vector<int32_t> saved_gen;
  std::string saved_prefix;
};

TEST_F(TextBoxes, RecordFields) {
  TextBoxRecord r;
  r.text[0] = "Hi";
  // A full 38-column line of nothing but spaces, which a loader that trims would lose.
  r.text[1] = std::string(38, ' ');
  r.door = 150;
  r.money_change = -32768;
  r.flags = 0x81;   // bit 7 is not a flag
  r.choice_caption = {"Yes", "No"};
  r.choice_tag = {10, -10};
  r.save_slot = 5000;
  r.shrink = -1;
  // The blank record comes first so that r is box 1 and a fall back to box 0 shows up as empty
  // text.
  write({TextBoxRecord{}, r});
  TextBox box;
  LoadTextBox(box, 1);
  EXPECT_EQ(box.text[0], "Hi");
  EXPECT_EQ(box.text[1], std::string(38, ' ')) << "spaces are kept";
  // Values out of range are clamped, not rejected: door 150 becomes 99, money -32768 becomes
  // -32000 and save slot 5000 becomes 1000. A flag that is set reads as -1, not 1.
  EXPECT_EQ(box.door, 99);
  EXPECT_EQ(box.money_change, -32000);
  EXPECT_EQ(box.has_choices, -1);
  EXPECT_EQ(box.no_box, 0);
  EXPECT_EQ(box.choice_caption[1], "No");
  EXPECT_EQ(box.choice_tag[1], -10);
  EXPECT_EQ(box.save_slot, 1000);
  // The empty lines after the last used one are left out of the joined text, but the line of
  // spaces counts as used.
  EXPECT_EQ(textbox_lines_joined(box, "|"), "Hi|" + std::string(38, ' '));

  LogCapture log;
  LoadTextBox(box, -5);
  EXPECT_TRUE(log.contains("LoadTextBox: invalid record: -5"));
  EXPECT_EQ(box.text[0], "") << "box 0";
}

TEST_F(TextBoxes, Heights) {
  struct Case {
    int lines;
    int shrink;
    int height;
  };
  // A shrink of -1 lets the line count choose the height, from 16 for one line to 90 for eight,
  // with no lines giving 88. A shrink of 0 or more sets it directly: 0 gives 88 and 2 gives 80,
  // even with three lines.
  for (const Case c : {Case{0, -1, 88}, Case{1, -1, 16}, Case{2, -1, 32}, Case{3, -1, 40},
                       Case{8, -1, 90}, Case{3, 2, 80}, Case{8, 0, 88}}) {
    TextBox box;
    box.shrink = c.shrink;
    for (int i = 0; i < c.lines; ++i) box.text[i] = "x";
    EXPECT_EQ(textbox_height(box), c.height) << c.lines << " lines, shrink " << c.shrink;
  }
  TextBox spaces;
  spaces.shrink = -1;
  spaces.text[0] = "x";
  // Were this fifth line counted, the box would be taller than the 16 of a single line.
  spaces.text[4] = "   ";
  EXPECT_EQ(textbox_height(spaces), 16) << "a line of spaces is blank";
}

TEST_F(TextBoxes, RevealInsteadAndActions) {
  std::vector<TextBoxRecord> boxes(6);
  for (auto& b : boxes) b.shrink = -1;
  for (int i = 0; i < 8; ++i) boxes[1].text[i] = "line";
  // A condition of -1 makes the replacement apply. Box 2 names itself, while 3 and 4 name each
  // other and so form a cycle.
  boxes[2].instead_condition = -1;   // to itself: shows itself
  boxes[2].instead_box = 2;
  boxes[3].instead_condition = -1;
  boxes[3].instead_box = 4;
  boxes[4].instead_condition = -1;
  boxes[4].instead_box = 3;
  // Bit 0 turns the choices on; without it the choice tags would have no effect.
  boxes[5].flags = 1;
  boxes[5].choice_tag = {10, -10};
  boxes[5].money_condition = -1;
  boxes[5].money_change = 25;
  write(boxes);

  loadshowtextbox(1);
  ASSERT_TRUE(txt.showing);
  int ticks = 0;
  // The bound of 20 keeps a reveal that never finishes from hanging the test. Box 1 has eight
  // lines, and one appears per tick.
  while (!txt.fully_shown && ticks < 20) {
    textbox_reveal_tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 8);

  loadshowtextbox(2);
  EXPECT_EQ(txt.box_number, 2);
  {
    LogCapture log;
    loadshowtextbox(3);
    // The walk goes from 3 to 4, finds that 4 leads back to 3, and stops where it is, so a box is
    // still shown.
    EXPECT_EQ(txt.box_number, 4);
    EXPECT_TRUE(log.contains("Textbox instead loop at box 4"));
  }

  set_tag(10, 0);
  // 10 below the limit, so that adding 25 would give 2000000015 without the cap.
  party_money = 1999999990;
  loadshowtextbox(5);
  txt.choice_state.pt = 0;
  // Applies the chosen tag and the money change, and also closes the box.
  after_textbox_actions();
  EXPECT_TRUE(tag_is_on(10)) << "the chosen choice's tag";
  EXPECT_EQ(party_money, 2000000000) << "money stops at its limit";
  EXPECT_FALSE(txt.showing);
  // The fixture does not restore money or tags, so the test puts them back itself.
  party_money = 0;
  set_tag(10, 0);
}

// The map's main loop moves a shown box's choice cursor with Up and Down;
// the chosen choice is the one whose tag after_textbox_actions sets.
TEST_F(TextBoxes, UpAndDownMoveTheChoiceCursor) {
  constexpr int kUp = 72, kDown = 80;
  std::vector<TextBoxRecord> boxes(1);
  boxes[0].text[0] = "Show it?";
  boxes[0].flags = 1;
  boxes[0].choice_caption = {"Yes", "No"};
  boxes[0].choice_tag = {10, -10};
  write(boxes);
  input_reset();
  // Tag 10 starts on, so that choosing No, whose tag is -10, visibly turns it off.
  set_tag(10, 1);
  loadshowtextbox(0);
  ASSERT_EQ(txt.choice_state.pt, 0);
  const struct {
    // Key 0 stands for a tick with no key, which must leave the cursor at 1. The last step ends on
    // No for the check after the loop.
    int key, pt;
  } steps[] = {{kDown, 1}, {0, 1}, {kUp, 0}, {kDown, 1}};
  for (const auto& step : steps) {
    if (step.key) input_tick({step.key});
    else input_tick({});
    // Despite its name this call also handles the Up and Down keys, once per tick.
    update_textbox_choice_mouse();
    EXPECT_EQ(txt.choice_state.pt, step.pt) << "after key " << step.key;
  }
  after_textbox_actions();
  EXPECT_FALSE(tag_is_on(10)) << "No was chosen";
  input_reset();
}

// A type-4 portrait names a hero by id: one who is not in the party shows
// the portrait of the hero's definition.
TEST_F(TextBoxes, APortraitOfAHeroOutsideThePartyComesFromTheDefinition) {
  // The definition has to be on disk before the box is loaded, under id 1, the number the portrait
  // refers to.
  Reload::Doc* heroes = fixtures::new_document("heroes");
  HeroDef dee = fixtures::sample_hero(2);
  dee.portrait_pic = 3;
  dee.portrait_pal = 2;
  fixtures::append_hero_node(Reload::DocumentRoot(heroes), 1, dee);
  ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
  Reload::FreeDocument(heroes);
  // Empties the party, so hero 1 can only be found through the definition.
  reset_game_state_records();
  std::vector<TextBoxRecord> boxes(1);
  boxes[0].text[0] = "Hello.";
  boxes[0].portrait_type = 4;
  boxes[0].portrait_id = 1;
  write(boxes);
  loadshowtextbox(0);
  ASSERT_TRUE(txt.showing);
  Slice* portrait = txt.slices ? LookupSlice(SL_TEXTBOX_PORTRAIT, txt.slices) : nullptr;
  ASSERT_NE(portrait, nullptr) << "the absent hero's portrait";
  // 3 is the portrait_pic given to the definition above, which shows where the picture came from.
  EXPECT_EQ(GetSpriteSliceData(portrait)->record, 3);
}

// With mouse menus on, the choice under the pointer is hovered (and tinted);
// when the pointer leaves the choices, none is.
TEST_F(TextBoxes, TheChoiceHoverFollowsThePointerOffTheChoices) {
  // Closes any settings document already open, so that the one written next is the one read. It is
  // closed again at the end to keep mouse menus from staying on for later tests.
  close_general_reld();
  Reload::Doc* settings = fixtures::new_document("general_data");
  Reload::appendchildnode(Reload::appendchildnode(Reload::DocumentRoot(settings), "mouse"), "mouse_menus", 1);
  ASSERT_TRUE(fixtures::write_document(dir.at("general.reld"), settings));
  Reload::FreeDocument(settings);
  std::vector<TextBoxRecord> boxes(1);
  boxes[0].text[0] = "Show it?";
  boxes[0].flags = 1;
  boxes[0].choice_caption = {"Yes", "No"};
  write(boxes);
  std::vector<int32_t> font;   // the choices are as wide as their text
  get_default_game_font(font);
  setfont(font);
  input_reset();
  loadshowtextbox(0);
  ASSERT_NE(txt.slices, nullptr);
  Slice* no = LookupSlice(SL_TEXTBOX_CHOICE1, txt.slices);
  ASSERT_NE(no, nullptr);
  UpdateTextSliceLines(no);   // its height, as the first drawing gives it
  // Has to follow the height update, since ScreenX and ScreenY below are taken from this layout.
  RefreshSliceTreeScreenPos(txt.slices);
  // Two pixels inside the top left corner of No, the second choice, so the hover index is 1.
  mouse_tick(no->ScreenX + 2, no->ScreenY + 2, 0, 0);
  update_textbox_choice_mouse();
  EXPECT_EQ(txt.choice_state.hover, 1);
  // 58 pixels further down, below the last choice; the old hover must be cleared to -1, not kept.
  mouse_tick(no->ScreenX + 2, no->ScreenY + 60, 0, 0);
  update_textbox_choice_mouse();
  EXPECT_EQ(txt.choice_state.hover, -1) << "off the choices, no tint";
  input_reset();
  close_general_reld();
}

}  // namespace
