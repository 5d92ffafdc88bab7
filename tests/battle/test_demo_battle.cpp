// The demo game's Ghost fought in this process with nothing drawn: the
// heroes stand at their formation points, the Ghost fades, and the win pays
// its money, the experience share, the Potion and the victory tag.
#include <gtest/gtest.h>

#include "backends/heldkeys.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/tags.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/main_loop_requests.h"
#include "game/party_changes.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "core/needs_backends.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/text.h"
#include <map>
#include "gfx/frame_files.h"
#include <cstdlib>
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "gfx/gfxio.h"
#include "storage/reload.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

namespace {

class DemoBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    log_dir = dir.path() + "/";
    debug_in_startup = false;
    tmpdir = create_temp_dir();
    workingdir = tmpdir + "playing.tmp/";
    open_game_data(dir.at("demo.rpgdir"));
    copy_battle_data_to_tmp();
    reset_game_state_records();
    clean_inventory(inventory);
    load_spec_tag_caches();
    setup_game_slices();
    recreate_map_slices(0);
    addhero(0, 0, -1, -1, 0);
    addhero(1, 1, -1, -1, 0);
    reseed_random(3);
    hooks.headless = true;
    battle_hooks = &hooks;
  }
  void TearDown() override {
    battle_hooks = nullptr;
    palette16_empty_cache();
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }
  fixtures::TempDir dir{"qnd_demo_battle"};
  BattleHooks hooks;
};

TEST_F(DemoBattle, TheGhostIsBeatenAndPaysOut) {
  struct Placed {
    int x = 0, y = 0, w = 0, h = 0;
    bool vis = false;
  };
  std::array<Placed, 5> placed;
  hooks.after_setup = [&](const BattleState&, const BattleSlots& bslot) {
    for (int i = 0; i < 5; ++i)
      placed[size_t(i)] = {slot_x(bslot[size_t(i)]), slot_y(bslot[size_t(i)]), slot_width(bslot[size_t(i)]),
                           slot_height(bslot[size_t(i)]), bslot[size_t(i)].dissolve > 0};
  };
  int fade_ticks = 0;
  hooks.stop = [&](const BattleState& bat) {
    if (bat.vic.state == 0) fade_ticks = bat.tick + 1;
    return false;
  };
  const int32_t exp0 = gam.hero[0].exp_cur, exp1 = gam.hero[1].exp_cur;
  gold = 5;
  EXPECT_TRUE(battle_fight(1));
  EXPECT_EQ(last_battle_end, BattleEnd::won);
  // Hero formation 0's points (16 + 8 s, 40 + 20 s): bottom centres at
  // (point x + 240, point y + 82).
  EXPECT_EQ(placed[0].w, 32);
  EXPECT_EQ(placed[0].h, 40);
  EXPECT_EQ(placed[0].x, 16 + 240 - 32 / 2);
  EXPECT_EQ(placed[0].y, 40 + 82 - 40);
  EXPECT_EQ(placed[1].x, 24 + 240 - 32 / 2);
  EXPECT_EQ(placed[1].y, 60 + 82 - 40);
  // The Ghost at its formation place, already fading.
  EXPECT_EQ(placed[4].x, 60);
  EXPECT_EQ(placed[4].y, 90);
  EXPECT_EQ(placed[4].w, 34);
  EXPECT_TRUE(placed[4].vis);
  // It fades for half its width; the victory comes on the tick the fade ends.
  EXPECT_EQ(fade_ticks + 1, 17);
  EXPECT_EQ(gold, 12);
  EXPECT_EQ(gam.hero[0].exp_cur - exp0, 5);
  EXPECT_EQ(gam.hero[1].exp_cur - exp1, 5);
  EXPECT_EQ(count_item(0), 1);
  EXPECT_TRUE(tag_is_on(20));
}

// The scene drawn on the first tick: the battle field backdrop, Ann and Bo
// in their colours at their places, and the Ghost (still there, fading).
TEST_F(DemoBattle, TheFirstTickShowsTheBackdropHeroesAndTheGhost) {
  load_master_and_uicolors(gen[78]);
  palette16_reload_cache();
  hooks.draw_page = allocatepage(320, 200, 8);
  ASSERT_GE(hooks.draw_page, 0);
  std::vector<uint8_t> first;
  hooks.drawn = [&](const BattleState& bat, const BattleSlots&, int page) {
    if (bat.tick != 0) return;
    Frame* f = vpage_frame(page);
    if (std::getenv("QND_BATTLE_BMP")) frame_export_bmp8(std::getenv("QND_BATTLE_BMP"), f, master_palette);
    ASSERT_TRUE(f && f->image);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) first.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
  };
  EXPECT_TRUE(battle_fight(1));
  free_page(hooks.draw_page);
  ASSERT_EQ(first.size(), 320u * 200u);
  auto at = [&](int x, int y) { return int(first[size_t(y) * 320 + size_t(x)]); };
  EXPECT_EQ(at(5, 60), 10);     // dark sky, below the hero boxes
  EXPECT_EQ(at(5, 150), 1);     // grass
  // Ann's body spans x 8..23, y 4..39 of her 32 x 40 picture at (240, 82).
  EXPECT_EQ(at(240 + 16, 82 + 20), 13);
  EXPECT_EQ(at(240 + 2, 82 + 5), 10);   // transparent: the sky shows
  // Bo at (248, 102).
  EXPECT_EQ(at(248 + 16, 102 + 30), 7);
  // The Ghost's body (x 2..31, y 10..33) at (60, 90), part of it already
  // dissolved: some of it shows.
  int ghost = 0;
  for (int y = 100; y < 124; ++y)
    for (int x = 62; x < 92; ++x) ghost += at(x, y) == 8;
  EXPECT_GT(ghost, 0);
}

// The victory pages as drawn: "Found $7!" and "Gained 5 Experience!" (the
// share of each of the two heroes), then "Found a Potion", centred on the
// page where the display puts them.
TEST_F(DemoBattle, TheVictoryPagesShowMoneyExperienceAndTheItem) {
  load_master_and_uicolors(gen[78]);
  palette16_reload_cache();
  setfont(game_font_bits);
  hooks.draw_page = allocatepage(320, 200, 8);
  ASSERT_GE(hooks.draw_page, 0);
  // The frame drawn while each page was up (the display moves on at once
  // without a screen, so the page is the one of the tick it left).
  std::map<int, std::vector<uint8_t>> pages;
  int shown = 0;
  hooks.drawn = [&](const BattleState& bat, const BattleSlots&, int page) {
    if (shown > 0 && !pages.count(shown)) {
      Frame* f = vpage_frame(page);
      std::vector<uint8_t>& px = pages[shown];
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
    }
    shown = bat.vic.state;
  };
  EXPECT_TRUE(battle_fight(1));
  ASSERT_TRUE(pages.count(1) && pages.count(4));
  // Our own drawing of each line on a blank page: every pixel of it must be
  // in the battle's frame.
  const int mine = allocatepage(320, 200, 8);
  auto text_is_shown = [&](const std::vector<uint8_t>& frame, const std::string& text, int y) {
    clear_page(mine, 0);
    edgeprint(text, (320 - textwidth(text)) / 2, y, uilook[13], mine);
    Frame* f = vpage_frame(mine);
    int pixels = 0, wrong = 0;
    for (int yy = 0; yy < 200; ++yy)
      for (int x = 0; x < 320; ++x) {
        const uint8_t v = f->image[size_t(yy) * size_t(f->pitch) + size_t(x)];
        if (v == 0) continue;
        ++pixels;
        if (frame[size_t(yy) * 320 + size_t(x)] != v) ++wrong;
      }
    return pixels > 20 && wrong == 0;
  };
  EXPECT_TRUE(text_is_shown(pages[1], "Found $7!", 16));
  EXPECT_TRUE(text_is_shown(pages[1], "Gained 5 Experience!", 28));
  EXPECT_FALSE(text_is_shown(pages[1], "Gained 10 Experience!", 28));
  EXPECT_TRUE(text_is_shown(pages[4], "Found a Potion", 22));
  free_page(mine);
  free_page(hooks.draw_page);
}

// The on-screen gamepad takes the battle layout of the mobile options for
// the battle and the map's layout (made with Enter and Esc, missing here)
// after it.
TEST_F(DemoBattle, TheOnScreenGamepadTakesTheBattleLayoutAndGivesItBack) {
  static std::vector<std::pair<int32_t, int32_t>> remapped;
  remapped.clear();
  auto* saved = io_remap_touchscreen_button;
  io_remap_touchscreen_button = [](int32_t button, int32_t scancode) { remapped.emplace_back(button, scancode); };
  Reload::Node* options = Reload::appendchildnode(get_general_reld(), "mobile_options");
  Reload::Node* battle = Reload::appendchildnode(options, "virtual_gamepad_battle");
  for (int scancode : {57, 29, 56}) Reload::appendchildnode_int(battle, "button", scancode);
  std::vector<std::pair<int32_t, int32_t>> during;
  hooks.after_setup = [&](const BattleState&, const BattleSlots&) { during = remapped; };
  battle_fight(1);
  io_remap_touchscreen_button = saved;
  const std::vector<std::pair<int32_t, int32_t>> battle_layout = {{0, 57}, {1, 29}, {2, 56}, {3, 0}, {4, 0}, {5, 0}};
  EXPECT_EQ(during, battle_layout);
  std::vector<std::pair<int32_t, int32_t>> after(remapped.begin() + std::ptrdiff_t(during.size()), remapped.end());
  const std::vector<std::pair<int32_t, int32_t>> map_layout = {{0, 28}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  EXPECT_EQ(after, map_layout);
  EXPECT_NE(Reload::GetChildByName(options, "virtual_gamepad"), nullptr) << "the missing layout was made";
}

// The on-screen gamepad is wanted for the whole battle: the flag is up on
// every tick, and afterwards it is what it was before (up only when the
// battle was begun inside another).
TEST_F(DemoBattle, TheInBattleFlagIsUpOnEveryTickOfTheBattle) {
  for (int32_t before : {0, -1}) {
    SCOPED_TRACE(before);
    virtual_gamepad_state.in_battle = before;
    int ticks = 0, flagged = 0;
    hooks.stop = [&](const BattleState&) {
      ++ticks;
      flagged += virtual_gamepad_state.in_battle == -1;
      return false;
    };
    battle_fight(1);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(flagged, ticks);
    EXPECT_EQ(virtual_gamepad_state.in_battle, before);
  }
  virtual_gamepad_state.in_battle = 0;
}

// The set on map 0's battle tile holds the Ghost alone, the strip's the Slime.
TEST_F(DemoBattle, TheBattleTilesSetAlwaysGivesTheGhost) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(random_pick_formation(1), 1);
  EXPECT_EQ(random_pick_formation(2), fixtures::demo_random_formation);
  EXPECT_EQ(random_pick_formation(3), -1);
}

// Every hero down and every enemy gone at once: the defeat wins.
TEST_F(DemoBattle, LosingClearsTheVictoryTagAndAsksForGameOverUnlessTheFormationForbidsIt) {
  set_tag(20, 1);
  for (int s = 0; s < 2; ++s) gam.hero[size_t(s)].cur[0] = 0;
  gameover_flag = false;
  std::array<int, 12> deaths{};
  hooks.dead = [&](const BattleState&, int slot) { deaths[size_t(slot)] += 1; };
  EXPECT_FALSE(battle_fight(1));
  EXPECT_EQ(deaths, (std::array<int, 12>{1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(last_battle_end, BattleEnd::lost);
  EXPECT_FALSE(tag_is_on(20));
  EXPECT_TRUE(gameover_flag);
  gameover_flag = false;
  EXPECT_FALSE(battle_fight(0));   // the Slime's formation: no game over
  EXPECT_FALSE(gameover_flag);
}

}  // namespace
