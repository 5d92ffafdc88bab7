// What is drawn over the battle screen last and the author's read-outs: the
// battle stat names, the attack-queue rows and lines, the stat overlay, the
// slot dump in the debug log, a script timer's text at the bottom right, and
// the 320 x 200 page each tick draws on.
#include "battle/support_battle_screen.h"

#include "battle/battle_overlays.h"
#include "gamedata/global_strings.h"
#include "gfx/colormatch.h"
#include "gfx/text.h"
#include "script/needs_battle.h"
#include "script/script_timers.h"

namespace {

class BattleOverlays : public BattleScreen {
 protected:
  void TearDown() override {
    reset_timers();
    BattleScreen::TearDown();
  }
  // Whether every pixel of text drawn by itself at (x, y) is in frame (of
  // page size w x h).
  static bool shows_text(const std::vector<uint8_t>& frame, int w, int h, const std::string& text, int x, int y) {
    const int mine = allocatepage(w, h, 8);
    clear_page(mine, 0);
    edgeprint(text, x, y, uilook[13], mine);
    Frame* f = vpage_frame(mine);
    int pixels = 0, wrong = 0;
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const uint8_t v = f->image[size_t(yy) * size_t(f->pitch) + size_t(xx)];
        if (v == 0) continue;
        ++pixels;
        if (frame[size_t(yy) * size_t(w) + size_t(xx)] != v) ++wrong;
      }
    free_page(mine);
    return pixels > 3 && wrong == 0;
  }
  static std::vector<uint8_t> pixels_of(int pg) {
    Frame* f = vpage_frame(pg);
    std::vector<uint8_t> px;
    for (int y = 0; y < f->h; ++y)
      for (int x = 0; x < f->w; ++x) px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
    return px;
  }
  static void battle_timer(int index, const std::string& text, int32_t flags = 2) {
    plotstrings[size_t(index)].text = text;
    timers[size_t(index)].speed = 18;
    timers[size_t(index)].count = 100;
    timers[size_t(index)].string = index + 1;
    timers[size_t(index)].flags = flags;
  }
  // Where the timer text stands on a page of w x h.
  static XYPair timer_place(const std::string& text, int w, int h) {
    const XYPair size = textsize(text, 999999, 1);
    return {w - 10 - size.x, h - 5 - size.y};
  }
};

TEST_F(BattleOverlays, BattleStatNamesAreTheGameStatsThenTheFourRegisters) {
  std::vector<std::string> names;
  getstatnames(names);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(battle_statnames(0), names[0]);
  EXPECT_EQ(battle_statnames(11), names[11]);
  EXPECT_EQ(battle_statnames(12), "poison register");
  EXPECT_EQ(battle_statnames(13), "regen register");
  EXPECT_EQ(battle_statnames(14), "stun register");
  EXPECT_EQ(battle_statnames(15), "mute register");
  LogCapture log;
  for (int bad : {16, 20, -1}) EXPECT_EQ(battle_statnames(bad), "");
  EXPECT_TRUE(log.contains("battle_statnames: Invalid stat 20"));
  EXPECT_TRUE(log.contains("battle_statnames: Invalid stat -1"));
  EXPECT_TRUE(log.contains("battle_statnames: Invalid stat 16"));
}

TEST_F(BattleOverlays, QueueRowsShowDelaysAttackerAttackTargetsAndBlocking) {
  TargetList targets;
  targets.fill(-1);
  targets[0] = 0;
  AttackQueueEntry bite;
  bite.used = -1;
  bite.attack = 1;
  bite.attacker = 4;
  bite.targets = targets;
  bite.blocking = -1;
  bite.turn_delay = 2;
  bite.delay = 3;
  EXPECT_EQ(attack_queue_row(bite, *bslot), "2/3 Slime:4 Bite:1 " + std::string(1, char(24)) + "0 B");
  AttackQueueEntry free_entry;
  EXPECT_EQ(attack_queue_row(free_entry, *bslot), "-");
  AttackQueueEntry untargeted = bite;
  untargeted.targets.fill(-1);
  untargeted.blocking = 0;
  untargeted.turn_delay = untargeted.delay = 0;
  EXPECT_EQ(attack_queue_row(untargeted, *bslot), "0/0 Slime:4 Bite:1  N");
  AttackQueueEntry spread = bite;
  spread.targets[1] = 1;
  spread.dont_retarget = -1;
  spread.attacker = 0;
  spread.attack = 0;
  EXPECT_EQ(attack_queue_row(spread, *bslot),
            "2/3 Ann:0 Strike:0 " + std::string(1, char(24)) + "0" + std::string(1, char(24)) + "1 Bd");
}

TEST_F(BattleOverlays, TheQueueDisplayDrawsEachRowAndALineFromAttackerToTarget) {
  TargetList targets;
  targets.fill(-1);
  targets[0] = 0;
  queue_attack(1, 4, 3, 0, targets, -1, 0);
  bat->debug_view = 2;
  clear_page(page, 0);
  draw_battle_overlays(*bat, *bslot, page);
  const std::vector<uint8_t> px = pixels_of(page);
  EXPECT_TRUE(shows_text(px, 320, 200, attack_queue_row(attack_queue[0], *bslot), 0, 0));
  EXPECT_TRUE(shows_text(px, 320, 200, "-", 0, 10));
  // The line's middle, in the enemy attacker's red.
  const XYPair from = slot_centre((*bslot)[4]), to = slot_centre((*bslot)[0]);
  const int red = nearest_master_color(255, 80, 80);
  int on_line = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      on_line += px[size_t((from.y + to.y) / 2 + dy) * 320 + size_t((from.x + to.x) / 2 + dx)] == red;
  EXPECT_GT(on_line, 0);
}

TEST_F(BattleOverlays, TheStatOverlayRowsAndReadyBars) {
  BattleSlot& slime = (*bslot)[4];
  slime.stat.cur[statHP] = 0;
  slime.dissolve = 9;
  slime.stat.cur[statStun] = 5;
  (*bslot)[0].ready = true;
  bat->targ.mask[0] = 1;
  EXPECT_EQ(stat_overlay_row(*bat, *bslot, &form, 0), "hp20 tm1 sr0 dz0 a0 r-1 v-1 h0");
  EXPECT_EQ(stat_overlay_row(*bat, *bslot, &form, 4), "hp0 tm0 sr-1 dz9 a0 r0 v-1 h0 fm0");
  EXPECT_EQ(stat_overlay_row(*bat, *bslot, &form, 5), "hp0 tm0 sr0 dz0 a0 r0 v0 h0 fm-1");

  (*bslot)[0].ready_meter = 1000;   // a 100-pixel bar
  (*bslot)[1].ready_meter = 45;     // 4.5 rounds to 4
  (*bslot)[1].stat.cur[statHP] = 0;
  bat->debug_view = 1;
  battle_ui_formation = &form;
  clear_page(page, 0);
  draw_battle_overlays(*bat, *bslot, page);
  battle_ui_formation = nullptr;
  const std::vector<uint8_t> px = pixels_of(page);
  auto at = [&](int x, int y) { return int(px[size_t(y) * 320 + size_t(x)]); };
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, 81), uilook[3]) << x;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, 91), uilook[3]) << x;
  for (int x = 4; x < 8; ++x) EXPECT_NE(at(x, 91), uilook[3]) << x;
  EXPECT_TRUE(shows_text(px, 320, 200, "0 -1 -1", 10, 70));
}

TEST_F(BattleOverlays, TheSlotDumpListsThePresentCombatantsOnly) {
  LogCapture log;
  // The log ends its lines as the platform does.
  auto logged = [&] {
    std::string text = log.text();
    std::erase(text, '\r');
    return text;
  };
  auto has = [&](const std::string& part) { return logged().find(part) != std::string::npos; };
  (*bslot)[0].attack = 2;
  (*bslot)[4].ready_meter = 250;
  dump_battle_slots(*bat, *bslot, form);
  EXPECT_TRUE(has("----Dumping heroes & enemies bslot state----\nSlot 0 (hero)\n name = Ann\n vis = -1"));
  EXPECT_TRUE(has("\n attack = 1\n"));
  EXPECT_TRUE(has("Slot 1 (hero)"));
  EXPECT_TRUE(has("Slot 4 (enemy)\n orig. formation enemy = 0\n name = Slime"));
  EXPECT_TRUE(has("\n fleeing = NO\n bequesting = NO\n attack = -1\n ready_meter = 250\n ready = 0"));
  std::vector<std::string> names;
  getstatnames(names);
  EXPECT_TRUE(has("\n Stats:  " + names[0] + ":20/20  " + names[1] + ":10/10  "));
  EXPECT_TRUE(has("mute register:1000/1000  "));
  for (const char* absent : {"Slot 2 ", "Slot 3 ", "Slot 5 ", "Slot 11 "}) EXPECT_FALSE(has(absent)) << absent;
  EXPECT_EQ(log.count("----Dumping"), 1);
  EXPECT_EQ(log.count("ready_meter"), 3);

  // Turn-based battles have no meters to show; a downed enemy still fading
  // is listed.
  (*bslot)[5].dissolve = 3;
  (*bslot)[5].name = "Fading";
  bat->turn.mode = 1;
  dump_battle_slots(*bat, *bslot, form);
  EXPECT_EQ(log.count("ready_meter"), 3);
  EXPECT_TRUE(has("Slot 5 (enemy)\n orig. formation enemy = -1\n name = Fading"));
}

TEST_F(BattleOverlays, OnlyTheFirstRunningBattleTimerShowsItsText) {
  reset_timers();
  battle_timer(0, "MAP ONLY", 0);   // not marked to run in battle
  battle_timer(1, " 1: 40");
  battle_timer(2, " 9: 99");
  clear_page(page, 0);
  draw_battle_overlays(*bat, *bslot, page);
  std::vector<uint8_t> px = pixels_of(page);
  const XYPair at = timer_place(" 1: 40", 320, 200);
  EXPECT_TRUE(shows_text(px, 320, 200, " 1: 40", at.x, at.y));
  // Nothing else was drawn.
  const int mine = allocatepage(320, 200, 8);
  clear_page(mine, 0);
  edgeprint(" 1: 40", at.x, at.y, uilook[13], mine);
  EXPECT_EQ(px, pixels_of(mine));
  free_page(mine);

  timers[1].speed = 0;   // stopped: the next one shows
  clear_page(page, 0);
  draw_battle_overlays(*bat, *bslot, page);
  px = pixels_of(page);
  const XYPair next = timer_place(" 9: 99", 320, 200);
  EXPECT_TRUE(shows_text(px, 320, 200, " 9: 99", next.x, next.y));

  set_preference_bit(38, 1);
  clear_page(page, 0);
  draw_battle_overlays(*bat, *bslot, page);
  set_preference_bit(38, 0);
  px = pixels_of(page);
  EXPECT_EQ(std::count(px.begin(), px.end(), 0), 320 * 200);
}

// Each tick draws on a 320 x 200 view centred on the screen page; with
// preference bit 56 on the screen page itself, so the timer text moves to
// the screen's corner.
TEST_F(BattleOverlays, TheBattleDrawsOnACentredPageUnlessItFillsTheScreen) {
  DeleteSlice(&bat->root, 0);
  const int screen = allocatepage(640, 400, 8);
  hooks.draw_page = screen;
  for (int fill = 0; fill < 2; ++fill) {
    // Set afresh for each battle: the timer counts down in battle, and its
    // text follows.
    reset_timers();
    battle_timer(1, " 0: 30");
    set_preference_bit(56, fill);
    clear_page(screen, 0);
    std::vector<uint8_t> first;
    hooks.drawn = [&](const BattleState& b, const BattleSlots&, int pg) {
      EXPECT_EQ(pg, screen);
      if (b.tick == 0) first = pixels_of(pg);
    };
    const int pages = int(vpages.size());
    EXPECT_TRUE(battle_fight(1));
    // The view pages are given back every tick.
    int live = 0;
    for (int i = pages; i < int(vpages.size()); ++i) live += vpage_exists(i);
    EXPECT_EQ(live, 0);
    ASSERT_EQ(first.size(), 640u * 400u);
    const XYPair view = timer_place(" 0: 30", 320, 200), whole = timer_place(" 0: 30", 640, 400);
    EXPECT_EQ(shows_text(first, 640, 400, " 0: 30", 160 + view.x, 100 + view.y), fill == 0);
    EXPECT_EQ(shows_text(first, 640, 400, " 0: 30", whole.x, whole.y), fill == 1);
    // The backdrop's sky in the middle, nothing drawn in the corner.
    EXPECT_EQ(first[size_t(100 + 60) * 640 + 160 + 5], 10);
    EXPECT_EQ(first[5 * 640 + 5], 0);
  }
  set_preference_bit(56, 0);
  hooks.draw_page = -1;
  hooks.drawn = nullptr;
  free_page(screen);
}

}  // namespace
