// The battle screen's UI layer filled from a battle of the demo game set up
// in this process (Ann and Bo against formation 0's Slime): hero boxes,
// meters, indicators, caption, turn cursor, aiming boxes and the menu area,
// and the reports of a UI that lacks a part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/battle_slices.h"
#include "battle/battle_ui.h"
#include "battle/later_steps.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "gamedata/formations.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/png.h"
#include "gfx/vpages.h"
#include "script/fibres.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/class_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/text_slice.h"
#include "storage/folders.h"
#include "support/log_capture.h"

namespace {

class BattleScreen : public ::testing::Test {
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
    load_master_and_uicolors(gen[78]);
    palette16_reload_cache();
    setfont(game_font_bits);
    hooks.headless = true;
    battle_hooks = &hooks;
    clear_attack_queue();
    current_battle = bat.get();
    setup_battle_state(*bat, *bslot);
    battle_setup(0, *bat, *bslot, *defs, form);
    battle_ui_herodefs = defs.get();
    battle_ui_last_report = -1e300;
    page = allocatepage(320, 200, 8);
  }
  void TearDown() override {
    free_page(page);
    DeleteSlice(&bat->root, 0);
    battle_ui_herodefs = nullptr;
    current_battle = nullptr;
    battle_hooks = nullptr;
    palette16_empty_cache();
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }

  Slice* ui() { return LookupSlice(SL_BATTLE_UI_LAYER, bat->root); }
  // Info column 0 (ready meters and names) or 1 (HP).
  Slice* column(int n) {
    Slice* area = LookupSlice(SL_BATTLE_HERO_INFO_AREA, bat->root);
    for (int i = 0; i < n && area; ++i) area = LookupSlice(SL_BATTLE_HERO_INFO_AREA, bat->root, -1, area);
    return area;
  }
  Slice* box(int col, int i) { return SliceChildByIndex(column(col), i); }
  static std::string text_of(Slice* s) {
    TextSliceData* t = s ? GetTextSliceData(s) : nullptr;
    return t ? t->s : "<none>";
  }
  static int32_t text_colour(Slice* s) { return GetTextSliceData(s)->col; }
  // The fill colour of a meter's bar and the panel's share.
  static int32_t bar_colour(Slice* meter, int32_t panel_code) {
    Slice* panel = LookupSlice(panel_code, meter);
    return GetRectangleSliceData(panel->FirstChild)->bgcol;
  }
  static double bar_share(Slice* meter, int32_t panel_code) {
    return GetPanelSliceData(LookupSlice(panel_code, meter))->percent;
  }
  std::vector<uint8_t> draw() {
    clear_page(page, 0);
    update_combatant_sprites(*bat, *bslot);
    update_battle_ui(*bat, *bslot);
    DrawSlice(bat->root, page);
    Frame* f = vpage_frame(page);
    if (const char* out = std::getenv("QND_BATTLE_PNG")) frame_export_png(f, out, master_palette);
    std::vector<uint8_t> px;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
    return px;
  }

  fixtures::TempDir dir{"qnd_battle_screen"};
  BattleHooks hooks;
  std::unique_ptr<BattleState> bat = std::make_unique<BattleState>();
  std::unique_ptr<BattleSlots> bslot = std::make_unique<BattleSlots>();
  std::unique_ptr<BattleHeroDefs> defs = std::make_unique<BattleHeroDefs>();
  Formation form;
  int page = -1;
};

TEST_F(BattleScreen, AnnsBoxesShowHerNameAndHPAndEmptyPositionsStayHidden) {
  for (int tick = 0; tick < 4; ++tick) update_battle_ui(*bat, *bslot);
  // The template and four boxes, never more.
  EXPECT_EQ(column(0)->NumChildren, 5);
  EXPECT_EQ(column(1)->NumChildren, 5);
  EXPECT_EQ(box(0, 4)->Lookup, SL_BATTLE_HERO_INFO_TEMPLATE);
  EXPECT_EQ(box(0, 0)->Lookup, SL_BATTLE_HERO_INFO_INSTANCE);
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(0, 0))), "Ann");
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(0, 1))), "Bo");
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 0))), "20/20");
  // The template keeps its placeholders for the next tick.
  EXPECT_EQ(GetTextSliceData(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 4)))->s, "${HP}/${MAXHP}");
  for (int col = 0; col < 2; ++col) {
    EXPECT_TRUE(box(col, 0)->Visible && box(col, 1)->Visible);
    EXPECT_FALSE(box(col, 2)->Visible || box(col, 3)->Visible);
  }
  (*bslot)[0].stat.cur[statHP] = 7;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 0))), "7/20");
}

// The arrow over the hero whose menu is open moves 2 pixels every tick; with
// no menu open, while aiming, or with the hero cursor switched off it is gone.
TEST_F(BattleScreen, TheTurnCursorBouncesOverTheHeroWhoseMenuIsOpen) {
  bat->hero_turn = 0;
  const std::vector<uint8_t> a = draw(), b = draw(), c = draw();
  EXPECT_EQ(a, c);
  const Slice* ann = (*bslot)[0].container;
  int diff = 0, top_a = 999, top_b = 999;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const size_t i = size_t(y) * 320 + size_t(x);
      if (a[i] == b[i]) continue;
      ++diff;
      EXPECT_TRUE(x >= ann->X && x < ann->X + ann->Width && y >= ann->Y - 8 && y < ann->Y + 16) << x << "," << y;
    }
  EXPECT_GT(diff, 0);
  // The arrow's top row in each phase.
  const std::vector<uint8_t> none = [&] {
    bat->hero_turn = -1;
    return draw();
  }();
  for (int y = 0; y < 200; ++y)
    for (int x = ann->X; x < ann->X + ann->Width; ++x) {
      const size_t i = size_t(y) * 320 + size_t(x);
      if (a[i] != none[i]) top_a = std::min(top_a, y);
      if (b[i] != none[i]) top_b = std::min(top_b, y);
    }
  EXPECT_EQ(std::abs(top_a - top_b), 2);

  Slice* overlay = LookupSlice(SL_BATTLE_PLAYER_TURN_OVERLAY, bat->root);
  EXPECT_FALSE(overlay->Visible);
  EXPECT_EQ(overlay->Width, 0);
  bat->hero_turn = 0;
  update_battle_ui(*bat, *bslot);
  EXPECT_TRUE(overlay->Visible);
  EXPECT_EQ(overlay->X, ann->X);
  EXPECT_EQ(overlay->Height, ann->Height);
  bat->targ.mode = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_FALSE(overlay->Visible);
}

// The caption waits out its delay, then shows for the rest of its ticks.
TEST_F(BattleScreen, TheCaptionShowsAfterItsDelayUntilItsTicksRunOut) {
  bat->caption = "Bite";
  bat->caption_ticks = 4;
  bat->caption_delay = 2;
  Slice* area = LookupSlice(SL_BATTLE_CAPTION_AREA, bat->root);
  std::vector<int> shown;
  for (int tick = 0; tick < 6; ++tick) {
    update_battle_ui(*bat, *bslot);
    shown.push_back(area->Visible);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(text_of(area->FirstChild), "Bite");
}

TEST_F(BattleScreen, AMissingCaptionAreaIsReportedOnceEvery600Seconds) {
  LogCapture log;
  Slice* area = LookupSlice(SL_BATTLE_CAPTION_AREA, bat->root);
  DeleteSlice(&area, 0);
  for (int tick = 0; tick < 5; ++tick) update_battle_ui(*bat, *bslot);
  EXPECT_EQ(log.count("SL_BATTLE_CAPTION_AREA not found"), 1);
  EXPECT_EQ(log.count("not found"), 1);
  // The rest of the screen goes on.
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 0))), "20/20");
  battle_ui_last_report -= kBattleUIReportSeconds + 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(log.count("SL_BATTLE_CAPTION_AREA not found"), 2);

  // Without the UI layer nothing else is looked for.
  Slice* layer = ui();
  DeleteSlice(&layer, 0);
  battle_ui_last_report -= kBattleUIReportSeconds + 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(log.count("SL_BATTLE_UI_LAYER not found"), 1);
  EXPECT_EQ(log.count("SL_BATTLE_HERO_INFO_AREA"), 0);
}

TEST_F(BattleScreen, MetersEaseTowardTheirValues) {
  struct Case {
    double from;
    int32_t value, maximum;
    double to;
  };
  const Case cases[] = {
      {0, 20, 20, 100.0 / 15 + 1},       // up by a fifteenth of the gap and a point
      {99.5, 20, 20, 100},                // never past the target
      {100, 0, 20, 100 - 100.0 / 15 - 1},
      {0.5, 0, 20, 0},
      {50, 30, 20, 50 + 50.0 / 15 + 1},   // overfull counts as full
      {0, 5, 0, 7.6666666666666667},      // no maximum: taken as 1
      {40, 8, 20, 40},
  };
  for (const Case& c : cases) {
    double meter = c.from;
    ease_meter(meter, 100, c.value, c.maximum);
    EXPECT_DOUBLE_EQ(meter, c.to) << c.from << " " << c.value << "/" << c.maximum;
  }
}

// HP above maximum makes the full HP meter flash, on the battle menu only.
TEST_F(BattleScreen, AnOverfullHPMeterFlashesOnlyWhileNoListIsOpen) {
  struct Case {
    int32_t hp, flash, menu_mode, colour;
  };
  const Case cases[] = {
      {25, 1, 0, -13}, {25, 0, 0, -12}, {25, 1, 1, -12}, {25, 1, 2, -12}, {20, 1, 0, -12},
  };
  for (const Case& c : cases) {
    (*bslot)[0].stat.cur[statHP] = c.hp;
    (*bslot)[0].hp_meter = 100;
    bat->flash = c.flash;
    bat->menu_mode = c.menu_mode;
    update_battle_ui(*bat, *bslot);
    Slice* meter = LookupSlice(SL_BATTLE_HP_METER, box(1, 0));
    EXPECT_EQ(bar_colour(meter, SL_BATTLE_HP_METER_PANEL), c.colour) << c.hp << " " << c.flash << " " << c.menu_mode;
    EXPECT_DOUBLE_EQ(bar_share(meter, SL_BATTLE_HP_METER_PANEL), 1.0);
  }
  (*bslot)[0].stat.cur[statHP] = 10;
  update_battle_ui(*bat, *bslot);
  EXPECT_NEAR(bar_share(LookupSlice(SL_BATTLE_HP_METER, box(1, 0)), SL_BATTLE_HP_METER_PANEL),
              (100 - 50.0 / 15 - 1) / 100, 1e-9);
}

TEST_F(BattleScreen, TheReadyMeterShowsTheChargeOrAFullBarOnceAnAttackIsCommitted) {
  struct Case {
    int32_t meter;
    bool ready;
    int32_t attack;
    bool acting;
    double share;
    int32_t colour;
  };
  const Case cases[] = {
      {500, false, 0, false, 0.5, -10},
      {1000, true, 0, false, 1.0, -11},
      {300, true, 2, false, 1.0, -10},    // chosen, not yet queued
      {0, false, 0, true, 1.0, -10},      // its attack is playing
  };
  for (const Case& c : cases) {
    BattleSlot& ann = (*bslot)[0];
    ann.ready_meter = c.meter;
    ann.ready = c.ready;
    ann.attack = c.attack;
    bat->atk.id = c.acting ? 0 : -1;
    bat->acting = c.acting ? 0 : 1;
    update_battle_ui(*bat, *bslot);
    Slice* meter = LookupSlice(SL_BATTLE_READY_METER, box(0, 0));
    EXPECT_DOUBLE_EQ(bar_share(meter, SL_BATTLE_READY_METER_PANEL), c.share) << c.meter;
    EXPECT_EQ(bar_colour(meter, SL_BATTLE_READY_METER_PANEL), c.colour) << c.meter;
  }
  // A queued blocking attack with a delay still to run.
  BattleSlot& ann = (*bslot)[0];
  ann.attack = 0;
  ann.ready_meter = 100;
  bat->atk.id = -1;
  TargetList targets;
  targets.fill(-1);
  targets[0] = 4;
  queue_attack(0, 0, 3, 0, targets, 1, 0);
  update_battle_ui(*bat, *bslot);
  EXPECT_DOUBLE_EQ(bar_share(LookupSlice(SL_BATTLE_READY_METER, box(0, 0)), SL_BATTLE_READY_METER_PANEL), 1.0);
  // Preference bit 6 hides it.
  set_preference_bit(6, 1);
  update_battle_ui(*bat, *bslot);
  EXPECT_FALSE(LookupSlice(SL_BATTLE_READY_METER, box(0, 0))->Visible);
  set_preference_bit(6, 0);
}

TEST_F(BattleScreen, StatusIndicatorsComeAndGoInTheirOrder) {
  BattleSlot& ann = (*bslot)[0];
  ann.stat.cur[statPoison] = 900;
  ann.stat.cur[statStun] = 10;
  ann.stat.cur[statRegen] = 500;   // its glyph is a space by default: no mark
  update_battle_ui(*bat, *bslot);
  Slice* area = LookupSlice(SL_BATTLE_INDICATOR_AREA, box(1, 0));
  ASSERT_EQ(area->NumChildren, 2);
  Slice* poison = LookupSlice(SL_BATTLE_POISON_INDICATOR, area);
  Slice* stun = LookupSlice(SL_BATTLE_STUN_INDICATOR, area);
  ASSERT_TRUE(poison && stun);
  EXPECT_EQ(text_of(poison), std::string(1, char(gen[61])));
  EXPECT_EQ(poison->Sort, 4);
  EXPECT_EQ(stun->Sort, 3);
  EXPECT_EQ(area->Width, 16);
  EXPECT_EQ(area->Height, 8);
  EXPECT_FALSE(LookupSlice(SL_BATTLE_REGEN_INDICATOR, area));
  // Bo has none.
  EXPECT_EQ(LookupSlice(SL_BATTLE_INDICATOR_AREA, box(1, 1))->NumChildren, 0);
  ann.stat.cur[statPoison] = ann.stat.max[statPoison];
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(area->NumChildren, 1);
  EXPECT_FALSE(LookupSlice(SL_BATTLE_POISON_INDICATOR, area));
  EXPECT_EQ(area->Width, 8);
}

TEST_F(BattleScreen, TheMenuOwnersTextsFlashOnTheBattleMenu) {
  bat->hero_turn = 0;
  for (int flash = 0; flash < 2; ++flash) {
    bat->flash = flash;
    update_battle_ui(*bat, *bslot);
    EXPECT_EQ(text_colour(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(0, 0))), -4 - flash);
    EXPECT_EQ(text_colour(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 0))), -4 - flash);
    EXPECT_EQ(text_colour(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(0, 1))), -2);
  }
  bat->menu_mode = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(text_colour(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(0, 0))), -2);
}

TEST_F(BattleScreen, AimingBoxesFollowTheSelectionThePointerAndTheHover) {
  update_battle_ui(*bat, *bslot);
  Slice* targets = LookupSlice(SL_BATTLE_TARGETTING_LAYER, bat->root);
  Slice* hover = LookupSlice(SL_BATTLE_TARG_HOVER_LAYER, bat->root);
  EXPECT_EQ(targets->NumChildren, 13);
  EXPECT_EQ(hover->NumChildren, 13);
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(SliceChildByIndex(targets, i)->Visible || SliceChildByIndex(hover, i)->Visible);

  bat->targ.mode = 1;
  bat->targ.pointer = 4;
  bat->targ.selected[1] = 1;
  bat->targ.mask[0] = bat->targ.mask[1] = 1;
  bat->targ.hover = 1;
  (*bslot)[4].cursor_x = 3;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(targets->NumChildren, 13);
  Slice* slime = SliceChildByIndex(targets, 4);
  EXPECT_TRUE(slime->Visible);
  EXPECT_TRUE(SliceChildByIndex(targets, 1)->Visible);
  EXPECT_FALSE(SliceChildByIndex(targets, 0)->Visible);
  EXPECT_FALSE(SliceChildByIndex(targets, 2)->Visible);   // no hero there
  EXPECT_EQ(slime->X, (*bslot)[4].container->X);
  EXPECT_EQ(slime->Width, (*bslot)[4].container->Width);
  EXPECT_EQ(LookupSlice(SL_BATTLE_TARGETTING_CURSOR, slime)->X, 3);
  EXPECT_TRUE(FindTextSliceByText(slime, "Slime"));
  // The hover box of Bo shows the "valid target" mark; the others are hidden.
  Slice* bo = SliceChildByIndex(hover, 1);
  EXPECT_TRUE(bo->Visible);
  EXPECT_EQ(GetSelectSliceData(LookupSlice(SL_BATTLE_TARG_HOVER_SELECT, bo))->index, 1);
  EXPECT_FALSE(SliceChildByIndex(hover, 4)->Visible);
  EXPECT_EQ(GetSelectSliceData(LookupSlice(SL_BATTLE_TARG_HOVER_SELECT, SliceChildByIndex(hover, 4)))->index, 0);
}

TEST_F(BattleScreen, TheMenuAreaShowsTheOwnersMenuUnlessTheVictoryOrAimingHidesIt) {
  auto* area = dynamic_cast<MenuDefSlice*>(
      static_cast<ClassSlice*>(LookupSlice(SL_BATTLE_MENU_AREA, bat->root)->SliceData));
  ASSERT_TRUE(area);
  update_battle_ui(*bat, *bslot);
  EXPECT_FALSE(area->menu);
  bat->hero_turn = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(area->menu, &(*bslot)[1].battle_menu);
  EXPECT_EQ(area->state, &(*bslot)[1].battle_menu_state);
  EXPECT_EQ((*bslot)[1].battle_menu_state.active, -1);
  bat->menu_mode = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ((*bslot)[1].battle_menu_state.active, 0);
  EXPECT_TRUE(area->menu);
  bat->targ.mode = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_TRUE(area->menu);
  set_preference_bit(60, 1);
  update_battle_ui(*bat, *bslot);
  EXPECT_FALSE(area->menu);
  set_preference_bit(60, 0);
  bat->targ.mode = 0;
  bat->vic.state = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_FALSE(area->menu);
  EXPECT_FALSE(ui()->Visible);
  bat->vic.state = 0;
  update_battle_ui(*bat, *bslot);
  EXPECT_TRUE(ui()->Visible);
}

}  // namespace
