// The top open menu's keys, tick by tick: the menu key closes it (opening
// its cancel menu), controls and closing can be switched off, the cursor
// moves, Use activates the selected item unless it is disabled, and left
// and right step the volume rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backends/audio.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "gamedata/record_sizes.h"
#include "gfx/gfxio.h"
#include "menus/display_settings.h"
#include "menus/menu_stack.h"
#include "menus/support_input.h"
#include "storage/settings.h"
#include "support/game_folder.h"
#include "support/test_files.h"

namespace {

using fixtures::MenuRecord;

constexpr int kEsc = 1, kEnter = 28, kDown = 80, kLeft = 75, kRight = 77;
constexpr int16_t kNoClose = 1 << 5, kNoControls = 1 << 6;

class TopMenuKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    gen.assign(gen_length, 0);
    game = std::make_unique<GameInFolder>(dir.path());
    write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    clear_record_sizes_cache();
    menu_files = MenuFiles{dir.path() + "/menus.bin", dir.path() + "/menuitem.bin"};
    MenuRecord main{.name = "Main"}, sub{.name = "Sub", .cancel_menu = 1};
    main.items.push_back({.caption = "Sub", .type = 2, .subtype = 1});
    main.items.push_back({.caption = "Tag", .set_tag = 5});
    main.items.push_back({.caption = "Locked", .enable_tag1 = 7, .set_tag = 6});
    main.items.push_back({.caption = "", .type = 1, .subtype = 18});
    main.items.push_back({.caption = "", .type = 1, .subtype = 14});
    sub.items.push_back({.caption = "One"});
    MenuRecord stuck{.name = "Stuck", .bits = kNoClose}, frozen{.name = "Frozen", .bits = kNoControls};
    stuck.items.push_back({.caption = "Stay"});
    frozen.items.push_back({.caption = "Tag", .set_tag = 8});
    fixtures::GameData data;
    data.gen.assign(500, 0);
    fixtures::add_menus(data, {main, sub, stuck, frozen});
    for (const auto& lump : data.extra) write_file(dir.path() + "/" + lump.name, lump.data);
    gen[80] = data.gen[80];
    gen[81] = data.gen[81];
    reset_menu_stack();
    input_reset();
    for (int t : {5, 6, 8}) set_tag(t, 0);
    saved_volume = get_music_volume();
    saved_config = game_config_file;
  }
  void TearDown() override {
    game_config_file = saved_config;
    set_music_volume(saved_volume);
    reset_menu_stack();
    game.reset();
    clear_record_sizes_cache();
    gen = saved_gen;
  }
  void tick(std::initializer_list<int> keys) {
    input_tick(keys);
    top_menu_keys();
  }
  std::vector<int32_t> records() {
    std::vector<int32_t> out;
    for (auto& m : menus) out.push_back(m->record);
    return out;
  }
  fixtures::TempDir dir{"qnd_top_menu_keys"};
  std::unique_ptr<GameInFolder> game;
  std::vector<int32_t> saved_gen;
  float saved_volume = 0;
  std::string saved_config;
};

TEST_F(TopMenuKeys, NothingOpenNothingHappens) {
  tick({kEsc});
  tick({kEnter});
  EXPECT_EQ(topmenu, -1);
}

TEST_F(TopMenuKeys, TheMenuKeyClosesAndOpensTheCancelMenu) {
  add_open_menu(0);
  tick({kEnter});   // "Sub" opens menu 1 over the main menu
  EXPECT_EQ(records(), (std::vector<int32_t>{0, 1}));
  tick({kEsc});
  EXPECT_EQ(records(), (std::vector<int32_t>{0})) << "menu 1's cancel menu is menu 0, raised";
  tick({kEsc});
  EXPECT_EQ(topmenu, -1);
}

TEST_F(TopMenuKeys, CursorUseAndDisabledItems) {
  add_open_menu(0);
  tick({kDown});
  EXPECT_EQ(mstates[0].pt, 1);
  tick({kEnter});
  EXPECT_TRUE(tag_is_on(5));
  tick({kDown});
  EXPECT_EQ(mstates[0].pt, 2) << "a disabled item can be selected";
  tick({kEnter});
  EXPECT_FALSE(tag_is_on(6)) << "but not used";
}

TEST_F(TopMenuKeys, NoCloseAndNoControls) {
  add_open_menu(2);
  tick({kEsc});
  EXPECT_EQ(records(), (std::vector<int32_t>{2}));
  add_open_menu(3);
  tick({kEnter});
  tick({kEsc});
  EXPECT_EQ(records(), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(tag_is_on(8));
}

TEST_F(TopMenuKeys, LeftAndRightStepTheVolume) {
  set_music_volume(0.5f);
  add_open_menu(0);
  for (int i = 0; i < 3; ++i) tick({kDown});
  ASSERT_EQ(mstates[0].pt, 3);
  for (int i = 0; i < 8; ++i) tick({kLeft});
  EXPECT_NEAR(get_music_volume(), 0.0, 1e-6);
  tick({kLeft});
  EXPECT_NEAR(get_music_volume(), 0.0, 1e-6) << "not below 0";
  tick({kRight});
  EXPECT_NEAR(get_music_volume(), 0.0625, 1e-6);
}

// The margin row's setting goes to the game's settings file under the key
// that a game's own settings use, and the start-up's read of "gfx.margin"
// finds it there.
// A back end that can set a margin (without one the row is disabled),
// holding it as a fraction; the slots are put back when it goes.
float margin_fraction = 0;
struct MarginBackEnd {
  MarginBackEnd() {
    gfx_supports_safe_zone_margin = [] { return int32_t{-1}; };
    gfx_set_safe_zone_margin = [](float f) { margin_fraction = f; };
    gfx_get_safe_zone_margin = [] { return margin_fraction; };
    margin_fraction = 0;
  }
  ~MarginBackEnd() {
    gfx_supports_safe_zone_margin = supports;
    gfx_set_safe_zone_margin = set;
    gfx_get_safe_zone_margin = get;
  }
  decltype(gfx_supports_safe_zone_margin) supports = gfx_supports_safe_zone_margin;
  decltype(gfx_set_safe_zone_margin) set = gfx_set_safe_zone_margin;
  decltype(gfx_get_safe_zone_margin) get = gfx_get_safe_zone_margin;
};

TEST_F(TopMenuKeys, TheMarginRowWritesTheGamesOwnMarginSetting) {
  const MarginBackEnd back_end;
  game_config_file = dir.at("game.ini");
  add_open_menu(0);
  for (int i = 0; i < 4; ++i) tick({kDown});
  ASSERT_EQ(mstates[0].pt, 4);
  tick({kRight});
  EXPECT_EQ(read_file(game_config_file), "game.gfx.margin = 1\r\n");
  EXPECT_EQ(read_config_int("gfx.margin", -1), 1);
}

// Right steps the margin up one at a time to 10 and no further, left back
// down to 0: each step is read back as it was set, though the back end
// keeps it as a fraction a little off the step.
TEST_F(TopMenuKeys, TheMarginRowStepsThroughEveryMarginAndBack) {
  const MarginBackEnd back_end;
  game_config_file = dir.at("game.ini");
  add_open_menu(0);
  for (int i = 0; i < 4; ++i) tick({kDown});
  ASSERT_EQ(mstates[0].pt, 4);
  for (int step = 1; step <= 11; ++step) {
    tick({kRight});
    const int expected = std::min(step, 10);
    EXPECT_EQ(get_safe_zone_margin(), expected) << "right " << step;
    EXPECT_EQ(read_config_int("gfx.margin", -1), expected) << "right " << step;
  }
  for (int step = 9; step >= -1; --step) {
    tick({kLeft});
    EXPECT_EQ(get_safe_zone_margin(), std::max(step, 0)) << "left to " << step;
  }
  EXPECT_EQ(read_config_int("gfx.margin", -1), 0);
}

}  // namespace
