// The battle screen's UI layer filled from a battle of the demo game set up
// in this process (Ann and Bo against formation 0's Slime): hero boxes,
// meters, indicators, caption, turn cursor, aiming boxes and the menu area,
// and the reports of a UI that lacks a part.
#include "battle/support_battle_screen.h"
#include "battle/support_demo_scene.h"

#include <algorithm>
#include <cmath>

namespace {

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
  // The arrow's top row in each phase, in the band over the hero (the open
  // menu, drawn too, lies above it).
  const std::vector<uint8_t> none = [&] {
    bat->hero_turn = -1;
    return draw();
  }();
  for (int y = std::max(ann->Y - 8, 0); y < 200; ++y)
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

// A game's own info area whose template is not a direct child cannot be
// filled by cloning: it is left as it is, and the tick goes on.
TEST_F(BattleScreen, AnInfoAreaWithItsTemplateDeeperDownIsLeftAlone) {
  Slice* area = NewSlice(ui());
  area->Lookup = SL_BATTLE_HERO_INFO_AREA;
  Slice* holder = NewSlice(area);
  Slice* templ = NewSlice(holder);
  templ->Lookup = SL_BATTLE_HERO_INFO_TEMPLATE;
  templ->Template = 1;
  update_battle_ui(*bat, *bslot);
  EXPECT_EQ(area->NumChildren, 1);
  EXPECT_EQ(holder->NumChildren, 1);
  EXPECT_EQ(text_of(LookupSlice(SL_BATTLE_TEXT_SELECTED_PLAYER, box(1, 0))), "20/20");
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

// The MP meter is off unless preference bit 49 asks for it.
TEST_F(BattleScreen, TheMPMeterShowsOnlyWhenAskedFor) {
  (*bslot)[0].stat.cur[statMP] = 5;
  update_battle_ui(*bat, *bslot);
  Slice* meter = LookupSlice(SL_BATTLE_MP_METER, box(1, 0));
  ASSERT_TRUE(meter);
  EXPECT_FALSE(meter->Visible);
  set_preference_bit(49, 1);
  update_battle_ui(*bat, *bslot);
  set_preference_bit(49, 0);
  EXPECT_TRUE(meter->Visible);
  // Eased twice from full toward half.
  const double once = 100 - 50.0 / 15 - 1, twice = once - (once - 50) / 15 - 1;
  EXPECT_NEAR(bar_share(meter, SL_BATTLE_MP_METER_PANEL), twice / 100, 1e-9);
  EXPECT_EQ(bar_colour(meter, SL_BATTLE_MP_METER_PANEL), -53);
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

// Damage numbers rise by gen(187) pixels over gen(186) ticks, then vanish
// and the colour returns to the damage colour.
TEST_F(BattleScreen, HarmNumbersRiseAndThenVanish) {
  gen[186] = 10;
  gen[187] = 20;
  BattleSlot& ann = (*bslot)[0];
  ann.harm_text = "12";
  ann.harm_x = 100;
  ann.harm_y = 120;
  ann.harm_ticks = 10;
  ann.harm_color = uilook[39];
  std::vector<int> tops;
  for (int tick = 0; tick < 11; ++tick) {
    clear_page(page, 0);
    draw_harm_text(*bslot, bat->layer, page);
    Frame* f = vpage_frame(page);
    int top = -1;
    for (int y = 0; y < 200 && top < 0; ++y)
      for (int x = 0; x < 320; ++x)
        if (f->image[size_t(y) * size_t(f->pitch) + size_t(x)] != 0) {
          top = y;
          break;
        }
    tops.push_back(top);
  }
  ASSERT_GE(tops[0], 0);
  for (int tick = 1; tick < 10; ++tick)
    EXPECT_EQ(tops[0] - tops[size_t(tick)], int(std::nearbyint(tick / 10.0 * 20))) << tick;
  EXPECT_EQ(tops[10], -1);
  EXPECT_EQ(ann.harm_ticks, 0);
  EXPECT_EQ(ann.harm_color, uilook[38]);
}

// Combatants lower on the layer are drawn over higher ones; on the same line
// the lower slot number goes first.
TEST_F(BattleScreen, CombatantsStandingOnOneLineAreDrawnInSlotOrder) {
  BattleSlot& ann = (*bslot)[0];
  BattleSlot& bo = (*bslot)[1];
  set_slot_y(ann, 50);
  set_slot_y(bo, 50 + ann.container->Height - bo.container->Height);
  update_combatant_sprites(*bat, *bslot);
  EXPECT_LT(ann.container->Sort, bo.container->Sort);
  set_slot_y(ann, 51 + bo.container->Y + bo.container->Height - ann.container->Height);
  update_combatant_sprites(*bat, *bslot);
  EXPECT_GT(ann.container->Sort, bo.container->Sort);
}

}  // namespace
