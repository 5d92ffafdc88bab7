// Items and spells used on the party through the target picker, driven by
// keys queued on the headless back end: a Potion heals and is used up, a
// spell costs its MP, a wasted cure is refused and the picker stays open,
// cancelling or having no one to pick uses nothing.
#include "menus/use_attack_picker.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/needs_script.h"
#include "fixtures/battle_records.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/item_screen.h"
#include "menus/spells_screen.h"
#include "menus/support_input.h"
#include "support/game_folder.h"
#include "support/headless_backend.h"
#include "support/test_files.h"

namespace {

using fixtures::AttackSpec;

constexpr int kEsc = 1, kEnter = 28, kDown = 80;
// Attacks: 0 Cure (heals 10 to one ally), 1 Heal (the same for 5 MP),
// 2 Raise (only for the fallen).
enum : int { kCure = 0, kHeal = 1, kRaise = 2 };
enum : int32_t { kPotion = 0 };

class UseAttackPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::pair<int, int16_t>> ten = {{3, 1}, {5, 3}, {6, 0}, {7, 5}, {11, -90}};
    std::vector<std::pair<int, int16_t>> heal = ten;
    heal.push_back({8, 5});
    std::vector<std::pair<int, int16_t>> raise = ten;
    raise[0] = {3, 10};
    const std::vector<std::vector<int16_t>> attacks = {
        fixtures::attack_record(AttackSpec{"Cure", ten, {0, 59, 61}, {}}),
        fixtures::attack_record(AttackSpec{"Heal", heal, {0, 59, 61}, {}}),
        fixtures::attack_record(AttackSpec{"Raise", raise, {0, 59, 61}, {}})};
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt6"), fixtures::attack_dt6_bytes(attacks)));
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("attack.bin"), fixtures::attack_bin_bytes(attacks)));
    Reload::Doc* items = fixtures::new_document("items");
    ItemDef potion;
    potion.name = "Potion";
    potion.oob_attack = kCure;
    potion.consumed_by_use = true;
    save_item_as_reload(potion, kPotion, items);
    ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), items));
    Reload::FreeDocument(items);

    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[34] = 2;
    gen[82] = 0;
    gen[85] = 5;
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    getitem(kPotion, 3);
    hero(0, "Ann", 5);
    hero(1, "Bo", 20);
    use_attack_picker_cursor = 0;
    use_attack_picker_spread = 0;
    headless_backend_install();
    input_reset();
    // The screen the picker copies and draws over.
    reset_vpages_for_tests();
    Frame* screen = frame_new(320, 200, 1, true);
    vpage = register_page(screen);
    frame_unload(&screen);
  }
  void TearDown() override {
    set_preference_bit(62, 0);
    headless_backend_uninstall();
    reset_vpages_for_tests();
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  void hero(int slot, const std::string& name, int32_t hp) {
    HeroState& h = gam.hero[size_t(slot)];
    h.id = slot;
    h.name = name;
    h.elementals.fill(1.0f);
    for (int k = 0; k < kHeroStats; ++k) h.base[size_t(k)] = h.cur[size_t(k)] = h.max[size_t(k)] = 10;
    h.base[0] = h.max[0] = 20;
    h.cur[0] = hp;
    h.base[10] = h.cur[10] = h.max[10] = 0;   // no MP-cost reduction
  }
  // The keys of the picker's ticks, after the read when it opens.
  void keys(std::initializer_list<int> presses) {
    headless_queue_idle(1);
    for (int sc : presses) headless_queue_press(sc);
  }
  fixtures::TempDir dir{"qnd_use_attack_picker"};
  std::unique_ptr<GameInFolder> game;
};

TEST_F(UseAttackPicker, APotionOnAnnHealsHerAndIsUsedUp) {
  keys({kEnter});
  int32_t textbox = 0;
  bool consumed = false;
  EXPECT_EQ(use_item_in_slot(0, textbox, consumed), -1);
  EXPECT_EQ(gam.hero[0].cur[0], 15);
  EXPECT_EQ(gam.hero[0].max[0], 20);
  EXPECT_EQ(inventory[0].num, 2);
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(UseAttackPicker, TheCursorStepsToTheChosenHero) {
  keys({kDown, kEnter});
  gam.hero[1].cur[0] = 1;
  EXPECT_TRUE(menu_use_attack_target(kCure, -1, -1, "Potion", 0, true));
  EXPECT_EQ(gam.hero[0].cur[0], 5);
  EXPECT_EQ(gam.hero[1].cur[0], 11);
  EXPECT_EQ(use_attack_picker_cursor, 1) << "remembered for the next use";
}

TEST_F(UseAttackPicker, HealCastFromTheSpellsScreenCostsItsMp) {
  keys({kEnter});
  SpellsMenuState state;
  state.hero = 0;
  state.list_count = 1;
  state.lists[0] = {"Magic", 0, 0};
  state.spell_cursor = 0;
  state.spells[0].attack = kHeal;
  state.spells[0].name = "Heal";
  state.spells[0].can_cast = true;
  gam.hero[0].spells[0][0] = kHeal + 1;
  spells_menu_cast(state);
  EXPECT_EQ(gam.hero[0].cur[1], 5);
  EXPECT_EQ(gam.hero[0].cur[0], 15);
  EXPECT_EQ(state.use_again, -1);
}

TEST_F(UseAttackPicker, AWastedCureIsRefusedAndThePickerStaysOpen) {
  set_preference_bit(62, 1);
  gam.hero[0].cur[0] = 20;
  keys({kEnter, kEsc});
  int32_t textbox = 0;
  bool consumed = false;
  EXPECT_EQ(use_item_in_slot(0, textbox, consumed), 0);
  EXPECT_EQ(headless_queued_steps(), 0) << "the Enter did not close it; Esc did";
  EXPECT_EQ(inventory[0].num, 3);
  EXPECT_FALSE(consumed);
}

TEST_F(UseAttackPicker, CancelOrNobodyToPickUsesNothing) {
  keys({kEsc});
  EXPECT_FALSE(menu_use_attack_target(kCure, -1, -1, "Potion", 0, true));
  EXPECT_EQ(gam.hero[0].cur[0], 5);

  keys({kEnter});
  EXPECT_FALSE(menu_use_attack_target(kRaise, -1, -1, "Raise", 0, true)) << "nobody has fallen";
  EXPECT_EQ(use_attack_picker_cursor, -1);
  EXPECT_EQ(gam.hero[0].cur[0], 5);

  keys({kEnter});
  EXPECT_FALSE(menu_use_attack_target(kCure, -1, -1, "Potion 0", 0, false)) << "shown, not applied";
  EXPECT_EQ(gam.hero[0].cur[0], 5);
}

}  // namespace
