// Battle menus in this process: the demo heroes' menus from their definition
// nodes, broken entries, the automatic Skip Turn, choosing from the menu and
// its spell and item lists by keys and mouse, and cancelling back to the
// previous hero in turn-based mode.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_item_list.h"
#include "battle/battle_menudef.h"
#include "battle/battle_menus.h"
#include "battle/battle_spell_list.h"
#include "battle/later_steps.h"
#include "battle/support_battle.h"
#include "battle/support_demo_party.h"
#include "battle/targets.h"
#include "battle/turn_timing.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "storage/reload.h"

namespace {

using namespace battle_test;

// Caption text in menu order, so one comparison checks which entries a menu holds, how many there
// are and in what order.
std::vector<std::string> captions(const MenuDef& menu) {
  std::vector<std::string> out;
  for (const MenuDefItem* item : menu.items) out.push_back(item->caption);
  return out;
}

// Drives the menus of a started battle without the rest of the battle loop. A choice leaves its
// marks in the hero's slot and in bat->targ, and nothing here carries them further, so tests that
// choose several times clear `attack` and `targ.mode` by hand in between.
class BattleMenus : public DemoParty {
 protected:
  // One tick of the hero's menus with the keys given.
  void tick(int hero, std::initializer_list<int> keys) {
    input_tick(keys);
    // Cancelling sets hero_turn to -1, so the turn is handed out afresh on each call; a test can
    // then tick the same hero again right after a cancel.
    bat->hero_turn = hero;
    run_battle_menus(*bat, *bslot, hero);
  }
  BattleSlot& ann() { return (*bslot)[0]; }
};

TEST_F(BattleMenus, EachHerosMenuFollowsItsDefinitionNode) {
  start();
  EXPECT_EQ(captions(ann().battle_menu), (std::vector<std::string>{"Strike", "Magic", "Item"}));
  std::vector<int> types;
  for (const MenuDefItem* item : ann().battle_menu.items) types.push_back(item->type);
  EXPECT_EQ(types, (std::vector<int>{battleMenuAttack, battleMenuSpells, battleMenuItems}));
  EXPECT_EQ(captions((*bslot)[1].battle_menu), (std::vector<std::string>{"Strike", "Item"}));
  EXPECT_TRUE(ann().manual);
  EXPECT_FALSE((*bslot)[1].manual);
}

// An enemy the player controls chooses from its current attack list.
TEST_F(BattleMenus, AControlledEnemysMenuIsItsAttackList) {
  start();
  populate_enemy_battle_menu(*bat, *bslot, 4);
  EXPECT_EQ(captions((*bslot)[4].battle_menu), (std::vector<std::string>{"Bite"}));
  EXPECT_EQ((*bslot)[4].battle_menu.items[0]->subtype, 1);
  // Cancelling gives the enemy's turn back.
  bat->enemy_turn = 4;
  // tick() sets only hero_turn, which is why enemy_turn is set by hand above. The cancel has to
  // clear both, as the two checks below show.
  tick(4, {kEsc});
  EXPECT_EQ(bat->hero_turn, -1);
  EXPECT_EQ(bat->enemy_turn, -1);
}

// A hero node with entries the game should not hold: each is logged and left
// out, and the good entries take their optional settings.
TEST_F(BattleMenus, BrokenEntriesAreLoggedAndSkipped) {
  using namespace Reload;
  HeroDef def(0);
  // Index 0 is named, 1 and 3 have no name, and 2 is named; the spells entries below refer to
  // these by index, so 7 and -1 lie outside the four.
  def.list_names = {"Magic", "", "Tech", ""};
  Node* menus = GetChildByName(def.reld, "battle_menus");
  while (Node* child = FirstChild(menus)) freenode(child);
  // Builds menu > kind > `kind`. Only a valued entry gets a number on the innermost node; "skip"
  // and "bogus" go without one.
  auto entry = [&](const char* kind, int value, bool valued) {
    Node* menu = appendchildnode(menus, "menu");
    Node* k = appendchildnode(menu, "kind");
    if (valued) appendchildnode(k, kind, value);
    else appendchildnode(k, kind);
    return menu;
  };
  // This node stands directly under battle_menus without being a "menu", so it is reported by its
  // path rather than as an unknown kind.
  appendchildnode(menus, "foo");
  entry("bogus", 0, false);
  entry("spells", 7, true);
  entry("spells", -1, true);
  entry("attack", 99, true);
  entry("attack", -1, true);
  entry("spells", 1, true);   // a list without a name
  Node* wait = entry("skip", 0, false);
  SetChildString(wait, "caption", "Wait");
  SetChildInteger(wait, "color", 5);
  SetChildInteger(wait, "hide_disabled", 1);
  SetChildInteger(wait, "enable_tag1", -3);
  // No caption is set here, so the entry shows the name of attack 2, "Lick"; the Tech entry
  // likewise takes its caption from list_names[2].
  entry("attack", 2, true);
  entry("spells", 2, true);   // named, empty, and the hero keeps empty lists
  MenuDef menu;
  populate_battle_menu_menudef(0, menu, def);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"Wait", "Lick", "Tech"}));
  const MenuDefItem& w = *menu.items[0];
  EXPECT_EQ(w.type, battleMenuSkip);
  EXPECT_EQ(w.subtype, 0);
  EXPECT_EQ(w.col, 5);
  EXPECT_NE(w.hide_disabled, 0);
  EXPECT_EQ(w.enable_tag1, -3);
  EXPECT_EQ(menu.items[1]->subtype, 2);
  // `data` is an integer that is cast back to a Node pointer. Reading 2 under kind/attack ties
  // this item to the entry built with attack 2, not to the rejected 99 or -1.
  EXPECT_EQ(GetChildInteger(GetChildByName(reinterpret_cast<Node*>(menu.items[1]->data), "kind"), "attack"), 2)
      << "each entry keeps its node";

  const std::string log = log_text();
  // The pattern leaves the directory and the line number open, so moving code inside
  // battle_menudef.cpp does not break the test; the function name and node path must match
  // exactly.
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"([^ ]+battle_menudef\.cpp:[0-9]+, in populate_battle_menu_menudef: unexpected node )"
                      R"(hero_node:/battle_menus/foo)")))
      << log;
  EXPECT_TRUE(logged("Unknown battle menu item kind"));
  EXPECT_TRUE(logged("Invalid spell list 7"));
  EXPECT_TRUE(logged("Invalid spell list -1"));
  EXPECT_TRUE(logged("invalid attack 99 skipped"));
  EXPECT_TRUE(logged("invalid attack -1 skipped"));

  // With hero bit 26 an empty named list is left out too.
  setbit(def.bits, 0, hero_bit_hide_empty_lists, 1);
  // The same MenuDef is filled a second time. Exactly two captions show that the old entries are
  // dropped first; appending would give Wait, Lick, Tech, Wait, Lick.
  populate_battle_menu_menudef(0, menu, def);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"Wait", "Lick"}));
}

TEST_F(BattleMenus, TheAutomaticSkipTurnComesAndGoes) {
  start();
  const std::vector<std::string> full{"Strike", "Magic", "Item"};
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(captions(ann().battle_menu), full);
  // Every entry disabled by a tag that is off: the automatic entry appears.
  for (auto& item : ann().battle_menu.item_list) item->enable_tag1 = 50;
  // An enable_tag1 of 50 asks for tag 50 to be on, so turning it off disables all three entries at
  // once, and turning it on below brings them all back.
  set_tag(50, 0);
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  ASSERT_EQ(captions(ann().battle_menu), (std::vector<std::string>{"Strike", "Magic", "Item", "Skip Turn"}));
  const MenuDefItem& skip = *ann().battle_menu.items[3];
  EXPECT_EQ(skip.type, battleMenuSkip);
  // Subtype 1 marks the automatic entry; a skip entry that comes from a definition node has
  // subtype 0, like Wait in the test before.
  EXPECT_EQ(skip.subtype, 1);
  EXPECT_TRUE(ann().battle_menu.items[0]->disabled);
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(ann().battle_menu.items.size(), 4u) << "added once";
  set_tag(50, 1);
  // With usable entries again the automatic one is taken out, and the menu is back to its three
  // entries in their old order.
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(captions(ann().battle_menu), full);

  // A game's own skip entry counts as usable: nothing is added beside it.
  MenuDef& menu = ann().battle_menu;
  while (!menu.items.empty()) delete_menu_item_at(menu, 0);
  append_menudef_item(menu, "Wait", battleMenuSkip, 0);
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"Wait"}));
  // An attack with no target (the Slime gone) is no use either.
  while (!menu.items.empty()) delete_menu_item_at(menu, 0);
  append_menudef_item(menu, "Strike", battleMenuAttack, 0);
  (*bslot)[4].stat.cur[statHP] = 0;
  (*bslot)[4].vis = false;
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  EXPECT_EQ(captions(menu), (std::vector<std::string>{"Strike", "Skip Turn"}));
}

TEST_F(BattleMenus, StrikeMagicAndItemHandOverToTargeting) {
  getitem(0, 1);   // a Potion: the Cure attack, used up
  start();
  tick(0, {kEnter});
  // `attack` holds the attack's number plus one, so that 0 can mean that nothing is chosen.
  // Strike, number 0, is stored as 1.
  EXPECT_EQ(ann().attack, 1) << "Strike is attack 0";
  EXPECT_EQ(bat->targ.mode, 1);

  // Targeting never runs here, so the finished choice is undone by hand before the menu is used
  // again.
  ann().attack = 0;
  bat->targ.mode = 0;
  tick(0, {kDown});
  EXPECT_EQ(ann().battle_menu_state.pt, 1);
  tick(0, {kEnter});
  // menu_mode tells which list takes the input: 0 the hero's menu, 1 the spell list, 2 the item
  // list.
  ASSERT_EQ(bat->menu_mode, 1);
  // Names are padded to ten columns, "Heal" with six spaces; an empty cell is ten spaces and has
  // attack -1.
  EXPECT_EQ(bat->spell_list[0].name, "Heal      ");
  EXPECT_EQ(bat->spell_list[1].name, "Fire      ");
  // The cost comes first, then Ann's current and maximum MP.
  EXPECT_EQ(bat->spell_list[1].cost, "5 MP 10/10");
  EXPECT_TRUE(bat->spell_list[1].enabled);
  EXPECT_EQ(bat->spell_list[2].attack, -1);
  EXPECT_EQ(bat->spell_list[2].name, std::string(10, ' '));
  tick(0, {kRight});
  EXPECT_EQ(bat->spell_cursor, 1);
  tick(0, {kEnter});
  EXPECT_EQ(bat->menu_mode, 0);
  EXPECT_EQ(ann().attack, 11) << "Fire is attack 10";
  EXPECT_EQ(bat->targ.mode, 1);

  ann().attack = 0;
  bat->targ.mode = 0;
  // The menu cursor is still on Magic (1) from the earlier Down, so this one moves it to Item (2).
  tick(0, {kDown});
  tick(0, {kEnter});
  ASSERT_EQ(bat->menu_mode, 2);
  // One bit for each inventory slot, set where the item can be used now: slot 0 holds the Potion,
  // slot 1 is empty.
  EXPECT_EQ(readbit(bat->item_list, 0, 0), 1);
  EXPECT_EQ(readbit(bat->item_list, 0, 1), 0);
  EXPECT_EQ(bat->item_text, "Restores a little HP");
  tick(0, {kEnter});
  EXPECT_EQ(ann().attack, 9) << "the Potion's Cure";
  // The slot is remembered along with the attack because Cure uses up the Potion, which lies in
  // inventory slot 0.
  EXPECT_EQ(ann().item_slot, 0);
  EXPECT_EQ(bat->targ.mode, 1);
  EXPECT_EQ(bat->menu_mode, 0);
}

TEST_F(BattleMenus, CancelAndStun) {
  start();
  bat->turn.mode = 0;
  tick(0, {kEsc});
  EXPECT_EQ(bat->hero_turn, -1);
  EXPECT_EQ(bat->next_hero, 0);
  EXPECT_FALSE(bat->turn.reverse) << "active time";
  ann().stat.cur[statStun] = 10;
  // tick() has just given Ann the turn back, so the -1 below comes from the stun and not from the
  // cancel above. Enter must not choose Strike either.
  tick(0, {kEnter});
  EXPECT_EQ(bat->hero_turn, -1);
  EXPECT_EQ(ann().attack, 0);
}

// Turn-based, Ann and Bo both chosen by the player: cancelling on Bo gives
// Ann her menu again and takes her queued attack back.
TEST_F(BattleMenus, CancelOnTheSecondHeroReopensTheFirst) {
  start();
  (*bslot)[1].manual = true;
  bat->turn.mode = 1;
  bat->turn.choosing = true;
  bat->next_hero = 0;
  bat->next_enemy = 4;
  // Both heroes are ready and the enemy is not, so the turn step has only the two of them to offer
  // a menu to, Ann first.
  for (int s : {0, 1}) (*bslot)[size_t(s)].ready = true;
  (*bslot)[4].ready = false;
  turn_based_step(*bat, *bslot, form);
  ASSERT_EQ(bat->hero_turn, 0);
  // Ann chose Strike and aimed it (what the targeting step does).
  find_attack_targets_by_id_tmp(0, 0, *bslot, *bat, -1, -2, 0, false);
  // Clearing `ready` and the turn completes her choice; the next step then moves on to Bo instead
  // of asking her again.
  ann().ready = false;
  bat->hero_turn = -1;
  // The aimed attack may sit among the waiting entries or already in the queue, so either place
  // counts.
  ASSERT_TRUE(owns_waiting_entry(0) || std::any_of(attack_queue.begin(), attack_queue.end(), [](const auto& e) {
                return e.used && e.attacker == 0;
              }));
  turn_based_step(*bat, *bslot, form);
  ASSERT_EQ(bat->hero_turn, 1);
  // The cancel only sets `reverse` and gives up the turn. Going back to Ann and dropping her
  // attack is left to the turn_based_step that follows.
  tick(1, {kEsc});
  EXPECT_EQ(bat->hero_turn, -1);
  EXPECT_TRUE(bat->turn.reverse);
  turn_based_step(*bat, *bslot, form);
  EXPECT_EQ(bat->hero_turn, 0);
  // Unused entries can stay in the queue, so `used` is tested together with the attacker.
  EXPECT_FALSE(std::any_of(attack_queue.begin(), attack_queue.end(),
                           [](const auto& e) { return e.used && e.attacker == 0; }));
  // With preference bit 48 the cancel just passes the menu on.
  set_option_bit(48);
  tick(0, {kEsc});
  EXPECT_FALSE(bat->turn.reverse);
}

TEST_F(BattleMenus, MouseInTheBattleMenu) {
  start();
  MenuState& st = ann().battle_menu_state;
  update_battle_menu(0, *bslot, *bat, bat->herodefs);
  // Where the menu was drawn: three rows of 10 pixels.
  st.has_rect = -1;
  // Nothing is drawn in this test, so the rectangle is filled in by hand. A click at y 8 is 3
  // pixels below the top at 5 and falls in the first row of 10, Strike.
  st.rect = {200, 5, 80, 30};
  st.spacing = 10;
  st.pt = 0;
  set_mouse_battles(false);
  mouse_click(1, 210, 8);
  tick(0, {});
  EXPECT_EQ(ann().attack, 0) << "nothing while mouse battles are off";
  set_mouse_battles(true);
  mouse_click(1, 210, 8);
  tick(0, {});
  EXPECT_EQ(ann().attack, 1);
  // Button 1's release bit is cleared once the menu has acted on it, so code reading the mouse
  // afterwards does not see the same click again.
  EXPECT_EQ(test_mouse().release & 1, 0) << "the click is used up";

  ann().attack = 0;
  bat->targ.mode = 0;
  // (60, 100) is outside the menu's rectangle. Setting `clicks` makes this a press rather than a
  // completed click, which starts the drag that menu_drag records.
  mouse_at(60, 100);
  test_mouse().clicks = 1;
  tick(0, {});
  EXPECT_EQ(ann().attack, 1) << "pressed on the field with the cursor on an attack";
  EXPECT_TRUE(bat->targ.menu_drag);

  mouse_click(2, 10, 10);
  tick(0, {});
  EXPECT_EQ(bat->hero_turn, -1);
  mouse_at(0, 0);
  bat->mouse_hold = 10;
  tick(0, {});
  EXPECT_EQ(bat->hero_turn, -1) << "a long press cancels";
}

// One key press: the cursor before it, the key and the cursor expected after it. The item list
// tests use it as well.
struct SpellKey {
  int from, key, to;
};

TEST_F(BattleMenus, SpellListKeys) {
  start();
  bat->menu_mode = 1;
  bat->hero_turn = 0;
  // Cells 0 to 23 form eight rows of three and 24 is the cancel cell below them. Page Down keeps
  // the column: 5 is row 1, column 2, and goes to row 7, 7 * 3 + 2 = 23. Down from 22 would give
  // 25, past the last row, so it lands on 24.
  const SpellKey cases[] = {
      {0, kUp, 24},     {24, kDown, 0},    {22, kDown, 24},   {4, kDown, 7},      {4, kPageUp, 1},
      {24, kPageUp, 0}, {24, kPageDown, 24}, {5, kPageDown, 23}, {0, kLeft, 0},    {3, kRight, 4},
      {24, kLeft, 24},  {13, kHome, 0},    {13, kEnd, 24},
  };
  for (const SpellKey& c : cases) {
    bat->menu_mode = 1;
    bat->spell_cursor = c.from;
    input_tick({c.key});
    battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
    EXPECT_EQ(bat->spell_cursor, c.to) << c.from << " key " << c.key;
  }
}

TEST_F(BattleMenus, SpellListChoicesAndMouse) {
  start();
  bat->hero_turn = 0;
  bat->spell_list_num = 0;
  open_battle_spell_list(*bat, *bslot, bat->herodefs);
  ASSERT_EQ(bat->menu_mode, 1);
  // An empty slot cannot be cast: the list stays.
  bat->spell_cursor = 2;
  input_tick({kEnter});
  battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
  EXPECT_EQ(bat->menu_mode, 1);
  EXPECT_EQ(ann().attack, 0);
  // Nor a spell that costs more MP than Ann has.
  ann().stat.cur[statMP] = 4;
  bat->spell_cursor = 1;
  // There is no new input_tick, so Enter is still pressed from above; only the MP check, 4 against
  // Fire's 5, stops the cast.
  battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
  EXPECT_EQ(ann().attack, 0);
  ann().stat.cur[statMP] = 10;

  set_mouse_battles(true);
  // Releases Enter. If it stayed down, the ticks below could choose by key and hide what the mouse
  // does.
  input_tick({});
  bat->spell_cursor = 0;
  mouse_click(1, 125, 10);   // on Fire
  battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
  // The first click on another cell only moves the cursor there; a second click on the cell under
  // the cursor casts.
  EXPECT_EQ(bat->spell_cursor, 1);
  EXPECT_EQ(bat->spell_hover, 1);
  EXPECT_EQ(ann().attack, 0);
  mouse_click(1, 125, 10);
  battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
  EXPECT_EQ(ann().attack, 11);
  EXPECT_EQ(bat->menu_mode, 0);

  struct Click {
    int button, x, y;
    int cursor;
    bool open;
  };
  // Each click starts with the list open and the cursor on 0. Unlike a spell, the cancel cell acts
  // on the first click: the cursor goes to 24 and the list closes in the same tick.
  const Click clicks[] = {
      {1, 10, 50, 0, true},     // inside the box, on no cell
      {1, 300, 150, 0, false},  // outside the box
      {2, 20, 17, 3, true},     // right click on a cell moves
      {2, 10, 50, 0, false},    // right click elsewhere
      {1, 12, 92, 24, false},   // the cancel cell
  };
  for (const Click& c : clicks) {
    bat->menu_mode = 1;
    bat->spell_cursor = 0;
    mouse_click(c.button, c.x, c.y);
    battle_spell_menu_tick(*bat, bat->herodefs, *bslot);
    EXPECT_EQ(bat->spell_cursor, c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(bat->menu_mode == 1, c.open) << c.x << "," << c.y;
  }
}

TEST_F(BattleMenus, ARandomListChoosesAtOnce) {
  start();
  (*herodefs)[0].list_types[0] = 2;
  bat->hero_turn = 0;
  bat->spell_list_num = 0;
  open_battle_spell_list(*bat, *bslot, bat->herodefs);
  EXPECT_EQ(bat->menu_mode, 0);
  // Either spell may come up, so both stored values are accepted: 10 for Heal, attack 9, and 11
  // for Fire, attack 10.
  EXPECT_TRUE(ann().attack == 10 || ann().attack == 11) << ann().attack;
  EXPECT_EQ(bat->targ.mode, 1);
  // Nothing qualifies (costs are checked with preference bit 54): nothing
  // happens.
  ann().attack = 0;
  bat->targ.mode = 0;
  set_option_bit(54);
  ann().stat.cur[statMP] = 0;
  open_battle_spell_list(*bat, *bslot, bat->herodefs);
  EXPECT_EQ(ann().attack, 0);
  EXPECT_EQ(bat->targ.mode, 0);
  EXPECT_EQ(bat->menu_mode, 0);
}

// Opens a battle directly in the item list. The usability bits are not worked out on this path, so
// a test that uses an item calls checkitemusability itself.
class BattleItemList : public BattleMenus {
 protected:
  void open(int last) {
    // The highest slot number, not a count: open(11) gives twelve slots in four rows of three.
    gen[85] = last;
    start();
    bat->hero_turn = 0;
    bat->menu_mode = 2;
  }
  void item_tick(std::initializer_list<int> keys) {
    input_tick(keys);
    battle_item_menu_tick(*bat, *bslot);
  }
};

TEST_F(BattleItemList, Keys) {
  open(11);
  // Unlike the spell list there is no cancel cell and no wrapping from end to end: Up from 0, Down
  // from 9 and Right from 11 stay put. Right does run on into the next row, from 5 to 6.
  const SpellKey cases[] = {
      {0, kUp, 0},    {4, kUp, 1},       {9, kDown, 9},    {8, kDown, 11},  {0, kPageDown, 9},
      {11, kPageUp, 2}, {7, kHome, 0},   {7, kEnd, 11},    {11, kRight, 11}, {0, kLeft, 0},
      {5, kRight, 6},
  };
  for (const SpellKey& c : cases) {
    bat->menu_mode = 2;
    bat->item_cursor() = c.from;
    item_tick({c.key});
    EXPECT_EQ(bat->item_cursor(), c.to) << c.from << " key " << c.key;
  }
  // A cursor beyond the last slot is logged and pulled back to that slot.
  bat->item_cursor() = 700;
  item_tick({});
  EXPECT_EQ(bat->item_cursor(), 11);
  EXPECT_TRUE(logged("battle item cursor out of range 700 > 11"));
}

TEST_F(BattleItemList, TheTopFollowsTheCursorAndTheMouseScrolls) {
  open(599);
  bat->item_cursor() = 30;
  item_tick({});
  // Nine rows are visible. Slot 30 is in row 10, so the top row becomes 10 - 8 = 2, which starts
  // at slot 6; the view moves just far enough.
  EXPECT_EQ(bat->item_top(), 6);
  bat->item_cursor() = 2;
  item_tick({});
  EXPECT_EQ(bat->item_top(), 0);

  set_mouse_battles(true);
  input_tick({});
  mouse_at(100, 76);
  MouseInfo& m = test_mouse();
  // Button bit 2 is held while the pointer goes from y 100 to 76, so the list is dragged rather
  // than clicked.
  m.dragging = m.buttons = 2;
  m.clickstart_y = 100;
  m.drag_dist = 24;
  battle_item_menu_tick(*bat, *bslot);
  EXPECT_EQ(bat->item_top(), 27) << "24 pixels up: three rows of three, three times";
  // The cursor was in column 2 and keeps it: the first visible row starts at 27, which gives 27 +
  // 2 = 29.
  EXPECT_EQ(bat->item_cursor(), 29) << "brought into view";
  EXPECT_EQ(bat->item_drag_top, 0);
  mouse_at(100, 76);
  m.wheel_clicks = 2;
  battle_item_menu_tick(*bat, *bslot);
  EXPECT_EQ(bat->item_drag_top, -1) << "the drag ended";
  // Two wheel clicks move 18 slots, from 27 to 45, so each click is worth three rows of three.
  EXPECT_EQ(bat->item_top(), 45);
  mouse_at(100, 76);
  m.wheel_clicks = 100;
  battle_item_menu_tick(*bat, *bslot);
  // A hundred clicks would reach 945. The top stops at 573, so that the last 27 slots, 573 to 599,
  // fill the view.
  EXPECT_EQ(bat->item_top(), 599 - 24 - 2);
}

TEST_F(BattleItemList, UsingAnItemByKeyAndMouse) {
  getitem(0, 1);   // Potion in slot 0
  getitem(5, 1);   // Herb in slot 1: no battle attack
  open(11);
  checkitemusability(bat->item_list, *bslot, 0);
  bat->item_cursor() = 1;
  item_tick({kEnter});
  EXPECT_EQ(ann().attack, 0) << "the Herb cannot be used";
  EXPECT_EQ(bat->menu_mode, 2);

  set_mouse_battles(true);
  input_tick({});
  mouse_click(1, 25, 10);   // slot 0
  battle_item_menu_tick(*bat, *bslot);
  // As in the spell list, the first click moves the cursor and shows the item's description; the
  // second one uses the item.
  EXPECT_EQ(bat->item_cursor(), 0);
  EXPECT_EQ(bat->item_text, "Restores a little HP");
  EXPECT_EQ(ann().attack, 0);
  mouse_click(1, 25, 10);
  battle_item_menu_tick(*bat, *bslot);
  EXPECT_EQ(ann().attack, 9);
  EXPECT_EQ(ann().item_slot, 0);
  EXPECT_EQ(bat->menu_mode, 0);

  struct Click {
    int button, x, y;
    bool open;
    int cursor;
  };
  // Outside the box; inside it on no cell; right clicks on a cell and off.
  const Click clicks[] = {{1, 300, 100, false, 0}, {1, 310, 20, true, 0}, {2, 121, 19, true, 4},
                          {2, 310, 20, false, 0}};
  for (const Click& c : clicks) {
    bat->menu_mode = 2;
    bat->item_cursor() = 0;
    // A value that no click here would set, so the -1 below proves that closing the list without a
    // choice clears the slot.
    ann().item_slot = 5;
    mouse_click(c.button, c.x, c.y);
    battle_item_menu_tick(*bat, *bslot);
    EXPECT_EQ(bat->menu_mode == 2, c.open) << c.x << "," << c.y;
    EXPECT_EQ(bat->item_cursor(), c.cursor) << c.x << "," << c.y;
    if (!c.open) {
      EXPECT_EQ(ann().item_slot, -1);
    }
  }
}

TEST_F(BattleItemList, UsabilityFollowsTheAttacksCost) {
  getitem(0, 1);
  open(11);
  EXPECT_TRUE(items_usable_in_battle(*bslot, 0));
  // Only the slot's `used` mark is cleared. The slot then counts as empty, so no usable item is
  // left, and recomputing the bits turns slot 0 off.
  inventory[0].used = 0;
  EXPECT_FALSE(items_usable_in_battle(*bslot, 0));
  checkitemusability(bat->item_list, *bslot, 0);
  EXPECT_EQ(readbit(bat->item_list, 0, 0), 0);
}

}  // namespace
