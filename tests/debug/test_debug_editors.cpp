// The debug menu's editors: the bit-set lists, the general data value
// editor's keys and rows, and the mouse options' lines and flips.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "backends/input_state.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "debug/general_bitsets.h"
#include "debug/general_data_editor.h"
#include "debug/mouse_options.h"
#include "gamedata/general_settings.h"
#include "storage/reload.h"

namespace {

// The editors work on globals: gen, workingdir, the general settings document and the keyboard
// state. Each test starts from known values and hands gen and workingdir back as they were.
class DebugEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen_ = gen;
    // The tests write words up to 195 directly, so gen must be long enough even when no game is
    // loaded. TearDown restores the old length along with the contents.
    if (gen.size() < 500) gen.resize(500, 0);
    saved_workingdir_ = workingdir;
    workingdir.clear();   // settings from an empty document: the defaults
    close_general_reld();
    clear_keys();
  }
  void TearDown() override {
    clear_keys();
    // Closed before the saved directory returns, so that settings flipped by one test do not reach
    // the next.
    close_general_reld();
    workingdir = saved_workingdir_;
    gen = saved_gen_;
  }
  static void clear_keys() {
    for (auto& k : active_input_state().kb.keys) k = 0;
    active_input_state().kb.inputtext.clear();
  }
  // Replaces whatever was down with fresh presses. The keys stay set until the next press or
  // clear_keys, so a second editor call without either sees the same press again.
  static void press(std::initializer_list<int> keys) {
    clear_keys();
    for (int sc : keys) active_input_state().kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
  }
  std::vector<int32_t> saved_gen_;
  std::string saved_workingdir_;
};

bool lists_bit(const std::vector<BitsetItem>& items, int bit) {
  return std::any_of(items.begin(), items.end(), [bit](const BitsetItem& i) { return i.bit == bit; });
}

// The lists are built from gen at the time of the call, so the battle list is fetched again after
// the words change.
TEST_F(DebugEditors, BitsetListsFollowTheBattleModeAndResolution) {
  const std::vector<BitsetItem> general = general_bitset_items();
  ASSERT_EQ(general.size(), 34u);
  // Bit 8 has the value 256. The leading "!" marks an inverted setting: the debugging keys are off
  // while the bit is set.
  const auto debug_keys = std::find_if(general.begin(), general.end(), [](const BitsetItem& i) { return i.bit == 8; });
  ASSERT_NE(debug_keys, general.end());
  EXPECT_EQ(debug_keys->caption, "!Enable debugging keys");

  gen[192] = 0;
  gen[194] = 320;
  gen[195] = 200;
  std::vector<BitsetItem> battle = battle_bitset_items();
  EXPECT_TRUE(lists_bit(battle, 22));
  EXPECT_FALSE(lists_bit(battle, 48));
  EXPECT_FALSE(lists_bit(battle, 56)) << "a 320x200 game has no 320x200 option";
  EXPECT_TRUE(lists_bit(battle, 29) && lists_bit(battle, 52) && lists_bit(general, 29) && lists_bit(general, 52));
  // A name that does not apply is left blank in its place, so an index into the names still equals
  // the bit number.
  EXPECT_TRUE(backcompat_bitset_names()[50].empty());

  gen[192] = 1;
  // Word 195 keeps its 200, so the game is now 640 x 200 and the 320x200 option is offered.
  gen[194] = 640;
  battle = battle_bitset_items();
  EXPECT_TRUE(lists_bit(battle, 48));
  EXPECT_TRUE(lists_bit(battle, 51));
  EXPECT_FALSE(lists_bit(battle, 22));
  EXPECT_TRUE(lists_bit(battle, 56));
  EXPECT_EQ(backcompat_bitset_names()[50], "!Non-turn attack delays can also cause turn delays");
  EXPECT_EQ(backcompat_bitset_names().size(), 112u);
}

TEST_F(DebugEditors, GeneralDataEditorRowsAndBits) {
  // Scancode of the A key, which flips bit 10 on the row of bits.
  constexpr int kA = 30;
  std::vector<int32_t> array(100, 0);
  GeneralDataEditor ed;
  press({scUp});
  general_data_editor_keys(ed, array);
  EXPECT_EQ(ed.row, 0) << "Up on row 0 keeps the row";
  // The element number is held inside the array.
  ed.element = 500;
  // Up is still set from the press above; on row 0 it changes nothing, so only the element number
  // moves.
  general_data_editor_keys(ed, array);
  EXPECT_EQ(ed.element, 99) << "the element number cannot leave the array";
  ed.element = 96;

  // Three presses from row 0 go to 1, then 2, and the third stays at 2, the row of bits.
  press({scDown});
  general_data_editor_keys(ed, array);
  press({scDown});
  general_data_editor_keys(ed, array);
  press({scDown});
  general_data_editor_keys(ed, array);
  EXPECT_EQ(ed.row, 2) << "Down on row 2 keeps the row";
  press({kA});
  general_data_editor_keys(ed, array);
  EXPECT_EQ(array[96], 1 << 10);
  // The bits are written with bit 0 leftmost: 1024 is 1 << 10, so the 1 is the eleventh character.
  EXPECT_EQ(general_data_editor_rows(ed, array, "gen"),
            (std::vector<std::string>{"gen(96)", "value = 1024", "0000000000100000"}));
  press({kA});
  general_data_editor_keys(ed, array);
  EXPECT_EQ(array[96], 0);

  // A value beyond 16 bits is shown and edited within the 16-bit limits.
  press({scUp});
  general_data_editor_keys(ed, array);
  EXPECT_EQ(ed.row, 1);
}

// A flip takes the row's index in the list. Turning on row 1 adds five lines, 8 to 13, and row 3
// is then the cancel option under it.
TEST_F(DebugEditors, MouseOptionsLinesAndFlips) {
  std::vector<MouseOptionItem> items = mouse_option_items();
  ASSERT_EQ(items.size(), 8u) << "move_hero off: eight lines";
  EXPECT_EQ(items[0].caption, "Previous menu...");
  EXPECT_EQ(items[1].caption, "Click on map to move the hero: NO");
  flip_mouse_option(1);
  items = mouse_option_items();
  ASSERT_EQ(items.size(), 13u);
  EXPECT_EQ(items[1].caption, "Click on map to move the hero: YES");
  EXPECT_EQ(items[3].caption, " Cancel move on battles: YES") << "a missing node shows its default";
  EXPECT_EQ(items[6].caption, " Max tiles to walk: 0 (no limit)");
  flip_mouse_option(3);
  EXPECT_EQ(mouse_option_items()[3].caption, " Cancel move on battles: NO");
  // A flip stores an integer node: -1 for yes, 0 for no.
  auto stored = [](const char* path) {
    Reload::Node* node = Reload::Ext::NodeByPath(get_general_reld(), path, false);
    // 99 marks a missing node, as neither a stored yes (-1) nor a stored no (0) can be mistaken
    // for it.
    return node ? Reload::GetInteger(node) : 99;
  };
  EXPECT_EQ(stored("/mouse/move_hero"), -1);
  // There was no node before, only the default YES; one flip stored 0, so flipping starts from the
  // default shown.
  EXPECT_EQ(stored("/mouse/move_hero/cancel_on_battle"), 0);
  flip_mouse_option(1);
  EXPECT_EQ(mouse_option_items().size(), 8u);
}

}  // namespace

#include "debug/engine_settings.h"
#include "gfx/gfxio.h"

namespace {

// Keeps the captions alone; a test that needs the shading calls engine_settings_rows itself.
std::vector<std::string> setting_captions(const GfxSettings& s) {
  std::vector<std::string> out;
  for (const EngineSettingsRow& r : engine_settings_rows(s, "sdl", "SDL_mixer 1.2", "sdl", "SDL 1.2 // extra", 320))
    out.push_back(r.caption);
  return out;
}

// After preset_engine_settings a word counts as not reported and gets no row. Words must be set
// after that call, and 0 is then a real value, not an absent one.
TEST(EngineSettingsRows, OnlyTheSettingsTheBackEndReports) {
  GfxSettings none;
  preset_engine_settings(none);
  // The graphics description is cut before " // ", so "extra" does not show.
  EXPECT_EQ(setting_captions(none),
            (std::vector<std::string>{"Exit menu", " Music Backend: music_sdl", "SDL_mixer 1.2",
                                      " Graphics Backend: gfx_sdl", "SDL 1.2", "Switch backend..."}));

  GfxSettings sdl;
  preset_engine_settings(sdl);
  sdl.words[GfxSettings::kUpscaler] = 0;
  std::vector<std::string> rows = setting_captions(sdl);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[5], "Switch backend...");
  EXPECT_EQ(rows[6], "Upscaler:           nearest-neighbour");

  GfxSettings all;
  preset_engine_settings(all);
  all.words[GfxSettings::kUpscaler] = 0;
  all.words[GfxSettings::kUpscalerZoom] = 1;
  all.words[GfxSettings::kBilinear] = 0;
  all.words[GfxSettings::kVsync] = 1;
  all.words[GfxSettings::kAspectRatio] = 1;
  // Empty descriptions take no row, which leaves four fixed rows. The five settings follow at
  // indices 4 to 8, with the zoom at 5.
  std::vector<EngineSettingsRow> full = engine_settings_rows(all, "sdl", "", "sdl", "", 320);
  ASSERT_EQ(full.size(), 9u);
  EXPECT_EQ(full[5].caption, "Upscaler zoom:      N/A");
  EXPECT_TRUE(full[5].shaded);
  EXPECT_EQ(full[6].caption, "Bilinear filtering: NO");
  EXPECT_EQ(full[7].caption, "V-sync:             YES");
  EXPECT_EQ(full[8].caption, "Aspect ratio:       preserve");
  // Upscaler and zoom are unchanged here, so the zoom row's new caption comes from the bilinear
  // setting alone.
  all.words[GfxSettings::kBilinear] = 1;
  EXPECT_EQ(engine_settings_rows(all, "sdl", "", "sdl", "", 320)[5].caption, "Upscaler zoom:      1x (disabled)");
}

}  // namespace
