// Items and spells used on the party through the target picker, driven by
// keys queued on the headless back end: a Potion heals and is used up, a
// spell costs its MP, a wasted cure is refused and the picker stays open
// where the game forbids wasting cures (and used up where it allows them),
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
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/item_screen.h"
#include "menus/menu_state.h"
#include "menus/spells_screen.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/test_files.h"

namespace {

using fixtures::AttackSpec;

constexpr int kEsc = 1, kEnter = 28, kDown = 80;
// Attacks: 0 Cure (heals 10 to one ally), 1 Heal (the same for 5 MP),
// 2 Raise (only for the fallen), 3 Mass Cure (Cure on one or all, by
// choice).
enum : int { kCure = 0, kHeal = 1, kRaise = 2, kMassCure = 3 };
enum : int32_t { kPotion = 0 };

class UseAttackPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::pair<int, int16_t>> ten = {{3, 1}, {5, 3}, {6, 0}, {7, 5}, {11, -90}};
    std::vector<std::pair<int, int16_t>> heal = ten;
    heal.push_back({8, 5});
    std::vector<std::pair<int, int16_t>> raise = ten;
    raise[0] = {3, 10};
    std::vector<std::pair<int, int16_t>> mass = ten;
    mass.push_back({4, 2});
    const std::vector<std::vector<int16_t>> attacks = {
        fixtures::attack_record(AttackSpec{"Cure", ten, {0, 59, 61}, {}}),
        fixtures::attack_record(AttackSpec{"Heal", heal, {0, 59, 61}, {}}),
        fixtures::attack_record(AttackSpec{"Raise", raise, {0, 59, 61}, {}}),
        fixtures::attack_record(AttackSpec{"Mass Cure", mass, {0, 59, 61}, {}})};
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
    // Ann may learn Heal from an item; Bo learns nothing.
    Reload::Doc* heroes = fixtures::new_document("heroes");
    for (int id = 0; id < 2; ++id) {
      HeroDef def = fixtures::sample_hero(id + 1);
      def.spell_lists = {};
      if (id == 0) def.spell_lists[0][0] = {kHeal + 1, 0};
      fixtures::append_hero_node(Reload::DocumentRoot(heroes), id, def);
    }
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);

    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[34] = 3;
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
    engine_screen_count = 0;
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

// A Potion on a hero at full HP: where the game forbids wasting cures it
// is refused (the cancel sound, no message) and kept; where it allows them
// it is used up, no message either, and the HP stays at the maximum.
TEST_F(UseAttackPicker, APotionOnAFullHeroIsKeptOnlyWhereTheGameForbidsWastingCures) {
  struct Case {
    int bit62;
    int32_t used, left;
  };
  for (const Case& c : {Case{1, 0, 3}, Case{0, -1, 2}}) {
    SCOPED_TRACE(c.bit62 ? "wasting forbidden" : "wasting allowed");
    set_preference_bit(62, c.bit62);
    gam.hero[0].cur[0] = 20;
    inventory[0].num = 3;
    keys({kEnter, kEsc});
    int32_t textbox = 0;
    bool consumed = false;
    EXPECT_EQ(use_item_in_slot(0, textbox, consumed), c.used);
    EXPECT_EQ(headless_queued_steps(), 0);
    EXPECT_EQ(inventory[0].num, c.left);
    EXPECT_FALSE(consumed);
    EXPECT_EQ(gam.hero[0].cur[0], 20);
    EXPECT_EQ(textbox, 0);
  }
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

// A Potion while the one hero in the party is down: the picker opens with no
// row under the cursor, the use closes it, and the Potion is kept.
TEST_F(UseAttackPicker, APotionWithOnlyAFallenHeroHasNoTargetAndIsKept) {
  gam.hero[1] = HeroState{};
  gam.hero[1].id = -1;
  gam.hero[0].cur[0] = 0;
  keys({kEnter});
  int32_t textbox = 0;
  bool consumed = false;
  EXPECT_EQ(use_item_in_slot(0, textbox, consumed), 0);
  EXPECT_EQ(use_attack_picker_cursor, -1);
  EXPECT_EQ(headless_queued_steps(), 0) << "the use closed the picker";
  EXPECT_EQ(inventory[0].num, 3);
  EXPECT_FALSE(consumed);
  EXPECT_EQ(gam.hero[0].cur[0], 0);
}

// Teaching a spell: the hero who may learn it learns it, is told so and the
// picker waits for a key; one who cannot, or already knows it, learns
// nothing and the picker closes with nothing used.
TEST_F(UseAttackPicker, TeachingASpell) {
  keys({kEnter, kEnter});   // Ann; the key that closes "Ann learned Heal"
  EXPECT_TRUE(menu_use_attack_target(-1, kHeal, -1, "Scroll", 0, true));
  EXPECT_EQ(gam.hero[0].spells[0][0], kHeal + 1);
  EXPECT_EQ(headless_queued_steps(), 0) << "the message waited for the second key";

  keys({kEnter});
  EXPECT_FALSE(menu_use_attack_target(-1, kHeal, -1, "Scroll", 0, true)) << "Ann knows it already";
  EXPECT_EQ(headless_queued_steps(), 0);

  keys({kDown, kEnter});
  EXPECT_FALSE(menu_use_attack_target(-1, kHeal, -1, "Scroll", 0, true)) << "Bo cannot learn it";
  EXPECT_EQ(use_attack_picker_cursor, 1);
  for (const auto& list : gam.hero[1].spells)
    for (int32_t spell : list) EXPECT_EQ(spell, 0);
}

// The picker's rows on screen: the box hangs from y 3, 82 high, its four
// rows share the 77 pixels under the 5-pixel top padding.
XYPair row_point(int row) { return XYPair{160, 8 + 77 * row / 4 + 9}; }

void click(XYPair at, int button) {
  headless_queue_mouse(at.x, at.y, button);
  headless_queue_mouse(at.x, at.y, 0);
}

// The mouse in the picker: a click on another valid row moves the cursor,
// on the cursor's row it uses; a click on an empty row is refused; a click
// off the rows closes; with an optional spread a right click spreads and a
// click then heals everyone.
TEST_F(UseAttackPicker, TheMouseRules) {
  engine_screen_count = 1;   // mouse menus on
  // The picker fills the game's screen-sized root slice, as on the map.
  Slice* screen_root = NewSliceByType(slContainer);
  screen_root->Width = 320;
  screen_root->Height = 200;
  slice_tree_root = screen_root;
  gam.hero[1].cur[0] = 1;
  headless_queue_idle(1);
  click(row_point(1), 1);
  click(row_point(1), 1);
  EXPECT_TRUE(menu_use_attack_target(kCure, -1, -1, "Potion", 0, true));
  EXPECT_EQ(gam.hero[0].cur[0], 5);
  EXPECT_EQ(gam.hero[1].cur[0], 11);
  EXPECT_EQ(headless_queued_steps(), 0);

  headless_queue_idle(1);
  click(row_point(2), 1);   // nobody in slot 2: refused, the picker stays
  click(XYPair{5, 190}, 1);
  EXPECT_FALSE(menu_use_attack_target(kCure, -1, -1, "Potion", 0, true));
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_EQ(use_attack_picker_cursor, 1);
  EXPECT_EQ(gam.hero[1].cur[0], 11);

  headless_queue_idle(1);
  click(XYPair{5, 190}, 2);   // a right click off the rows closes too
  EXPECT_FALSE(menu_use_attack_target(kCure, -1, -1, "Potion", 0, true));
  EXPECT_EQ(headless_queued_steps(), 0);

  use_attack_picker_cursor = 0;
  headless_queue_idle(1);
  click(row_point(0), 2);   // spread
  click(row_point(3), 1);   // any row then uses
  EXPECT_TRUE(menu_use_attack_target(kMassCure, -1, -1, "Mass Cure", 0, true));
  EXPECT_GT(gam.hero[0].cur[0], 5) << "everyone healed";
  EXPECT_GT(gam.hero[1].cur[0], 11);
  EXPECT_EQ(use_attack_picker_spread, -1) << "remembered for the next use";
  slice_tree_root = nullptr;
  DeleteSlice(&screen_root, 0);
}

}  // namespace
