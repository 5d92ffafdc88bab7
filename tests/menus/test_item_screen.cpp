// The inventory screen's rules in process: plank looks per item, picking up,
// swapping, discarding and sorting, uses that repeat and uses that show a
// text box, and a game collection that does not load.
#include "menus/item_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "menus/plank_menus.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_layout.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "core/needs_game.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "support/test_files.h"

namespace {

// The fixture saves five items, gives four of them to the party and builds a small slice tree by
// hand: three buttons above a grid whose template becomes one plank per inventory slot. Tests act
// through use_on, which places the cursor and runs the use action. A first use picks a plank up
// into state.held; the next one swaps, drops, discards or, on the same plank, uses the item. Many
// actions change the inventory and ask for a rebuilt list, so planks are looked up again by slot
// instead of being kept. The enum values are the item records' numbers in items.reld.
enum : int32_t { kNote = 0, kSword = 1, kRelic = 2, kPotion = 3, kBlank = 4 };

// With a null parent the slice is the root of a new tree, which the caller must delete; children
// go with their parent.
Slice* box(Slice* parent, int x, int y, int w, int h, int32_t lookup = 0) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  sl->Lookup = lookup;
  return sl;
}

class ItemScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Reload::Doc* items = fixtures::new_document("items");
    ItemDef note;
    note.name = "Note";
    note.text_box = 5;
    save_item_as_reload(note, kNote, items);
    ItemDef sword;
    sword.name = "Sword";
    save_item_as_reload(sword, kSword, items);
    ItemDef relic;
    relic.name = "Relic";
    relic.cannot_be_sold_or_dropped = true;
    save_item_as_reload(relic, kRelic, items);
    ItemDef potion;
    potion.name = "Potion";
    // Attack 0 is a real attack here, not "none": it makes the Potion usable, while the Sword,
    // left at its defaults, is not.
    potion.oob_attack = 0;
    potion.consumed_by_use = true;
    save_item_as_reload(potion, kPotion, items);
    ItemDef blank;
    blank.name = "Blank";
    blank.text_box = 0;   // used, but names no box to show
    save_item_as_reload(blank, kBlank, items);
    ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), items));
    Reload::FreeDocument(items);
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[82] = 4;
    gen[85] = 5;   // six inventory slots
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    // Each item goes to the first free slot, so with this order slot and item number agree: Note
    // 0, Sword 1, Relic 2, Potion 3. Slots 4 and 5 stay empty.
    getitem(kNote, 1);
    getitem(kSword, 2);
    getitem(kRelic, 1);
    getitem(kPotion, 3);
    input_reset();

    root = box(nullptr, 0, 0, 320, 200);
    Slice* buttons = box(root, 0, 0, 300, 10);
    exit_button = box(buttons, 0, 0, 90, 8, SL_ITEM_EXITBUTTON);
    sort_button = box(buttons, 100, 0, 90, 8, SL_ITEM_SORTBUTTON);
    trash_button = box(buttons, 200, 0, 90, 8, SL_ITEM_TRASHBUTTON);
    Slice* list = NewSliceByType(slGrid, root, SL_ITEM_ITEMLIST);
    // The list starts where the 10-pixel row of buttons ends, so Down from a button leads into it.
    list->Y = 10;
    list->Width = 300;
    list->Height = 40;
    Slice* templ = box(list, 0, 0, 97, 8, SL_PLANK_HOLDER);
    // Marks the slice as the pattern that planks are made from, so it does not stand for a slot
    // itself.
    templ->Template = 1;
    // The tree and both callbacks must be in place before the first refresh, which builds the
    // planks and puts the cursor on the exit button.
    state.m = root;
    state.is_plank = is_item_plank;
    state.state_callback = set_item_plank_look;
    item_screen_refresh(state);
  }
  void TearDown() override {
    DeleteSlice(&root);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  // Extra 0 of a plank holds its slot number. The exit button has -1 there, so it is not mistaken
  // for a slot.
  Slice* plank_of(int32_t slot) { return find_plank_by_extra(state, 0, slot); }
  void use_on(Slice* plank) {
    state.cur = plank;
    item_screen_use_action(state);
    // The action only sets the refresh flag. Clearing it and rebuilding here lets the checks after
    // each use see the current list, but pointers to planks from before the call may no longer be
    // valid.
    if (state.refresh) {
      state.refresh = 0;
      item_screen_refresh(state);
    }
  }

  // Declared before game so that the folder is destroyed after it.
  fixtures::TempDir dir{"qnd_item_screen"};
  std::unique_ptr<GameInFolder> game;
  bool logged(const std::string& part) {
    return fixtures::read_file_bytes(dir.at("g_debug.txt")).find(part) != std::string::npos;
  }
  Slice* root = nullptr;
  Slice* exit_button = nullptr;
  Slice* sort_button = nullptr;
  Slice* trash_button = nullptr;
  ItemScreenState state;
};

TEST_F(ItemScreen, OnePlankPerSlotWithTheLookOfItsItem) {
  for (int slot = 0; slot <= 5; ++slot) ASSERT_NE(plank_of(slot), nullptr) << slot;
  // The result is a number and not a plain yes or no: 2 for the Potion, 0 for an item that cannot
  // be used.
  EXPECT_EQ(item_is_usable(kPotion), 2);
  EXPECT_EQ(item_is_usable(kSword), 0);
  EXPECT_FALSE(item_droppable(kRelic));
  EXPECT_EQ(get_slice_extra(exit_button, 0), -1);
  EXPECT_EQ(state.cur, exit_button) << "the cursor starts top left";
  EXPECT_FALSE(is_item_plank(nullptr));
  EXPECT_TRUE(logged("is_item_plank: null slice ptr"));
}

TEST_F(ItemScreen, HoldSwapAndDropOnAnEmptySlotKeepTheCursorsPlace) {
  // With nothing held, a use picks the plank up and leaves the inventory as it is.
  use_on(plank_of(1));   // the swords
  EXPECT_EQ(state.held, plank_of(1));
  Slice* empty = plank_of(4);
  // Dropping on an empty slot moves the whole stack: id and count go to slot 4, and slot 1 becomes
  // unused.
  use_on(empty);
  EXPECT_EQ(state.held, nullptr);
  EXPECT_EQ(inventory[4].id, kSword);
  EXPECT_EQ(inventory[4].num, 2);
  EXPECT_FALSE(inventory[1].used);
  EXPECT_EQ(state.cur, plank_of(4)) << "the rebuilt list keeps the cursor in place";

  use_on(plank_of(0));
  use_on(sort_button);   // sort while holding only lets go
  EXPECT_EQ(state.held, nullptr);
  EXPECT_EQ(inventory[0].id, kNote);
}

// Held for a swap, a plank shows 6 for a usable item, 7 for one that is
// not (an empty slot among them) and 8 for one that may not be discarded.
TEST_F(ItemScreen, AHeldPlankLooksByWhatItHolds) {
  // A lambda without captures can still write to a static local, which is how the look gets out of
  // the callback.
  static int32_t shown = -1;
  state.state_callback = [](Slice*, int32_t look) { shown = look; };
  const struct { int slot; int32_t look; } cases[] = {{3, 6}, {1, 7}, {4, 7}, {2, 8}};
  for (const auto& c : cases) {
    Slice* plank = plank_of(c.slot);
    ASSERT_NE(plank, nullptr);
    // The fixture's template has no selectable child, so one is added for the look to be applied
    // to.
    NewSliceByType(slContainer, plank, SL_PLANK_MENU_SELECTABLE);
    state.held = plank;
    // Reset for each case, so a callback that is not called fails instead of passing on the
    // previous look.
    shown = -1;
    update_item_plank(plank, state);
    EXPECT_EQ(shown, c.look) << "slot " << c.slot;
  }
  state.held = nullptr;
}

TEST_F(ItemScreen, TrashDiscardsTheWholeSlotButNeverAnUndroppableItem) {
  use_on(plank_of(1));
  // Both swords go at once, the slot being emptied and not counted down by one.
  use_on(trash_button);
  EXPECT_FALSE(inventory[1].used);
  EXPECT_EQ(inventory[1].num, 0);
  EXPECT_EQ(state.held, nullptr);
  use_on(plank_of(2));
  use_on(trash_button);
  EXPECT_TRUE(inventory[2].used) << "the relic stays";
  EXPECT_EQ(inventory[2].id, kRelic);
}

TEST_F(ItemScreen, ATextBoxUseEndsTheScreenAndDoesNotRepeat) {
  use_on(plank_of(0));
  use_on(plank_of(0));   // the held plank itself: use it
  // The Note's text box, number 5, becomes the result of the screen.
  EXPECT_EQ(state.result, 5);
  EXPECT_EQ(state.use_again, 0);
  EXPECT_TRUE(inventory[0].used) << "not consumed by use";
}

TEST_F(ItemScreen, ATextBoxUseOfBoxZeroDoesNotRepeatEither) {
  // The first free slot is 4. The list was built before the item arrived, so it is refreshed by
  // hand.
  getitem(kBlank, 1);
  item_screen_refresh(state);
  use_on(plank_of(4));
  use_on(plank_of(4));
  // Result 0 is also what a screen without a text box gives, so use_again must be decided from the
  // item and not from this number.
  EXPECT_EQ(state.result, 0);
  EXPECT_EQ(state.use_again, 0);
}

TEST_F(ItemScreen, ExitQuitsAndAPickerThatAppliesNothingUsesNothing) {
  // The party picker opens on the Potion, over a screen page, and is
  // cancelled at once.
  reset_vpages_for_tests();
  Frame* screen = frame_new(320, 200, 1, true);
  vpage = register_page(screen);
  frame_unload(&screen);
  headless_backend_install();
  // The steps are queued before the second use, because the picker runs its own loop inside that
  // call and would otherwise have no key to end it.
  headless_queue_idle(1);
  headless_queue_press(1);   // Esc
  use_on(plank_of(3));
  use_on(plank_of(3));
  headless_backend_uninstall();
  reset_vpages_for_tests();
  // The Potion is consumed by use, so a full count of 3 shows that cancelling the picker does not
  // count as a use.
  EXPECT_EQ(inventory[3].num, 3);
  EXPECT_EQ(state.use_again, 0);
  use_on(exit_button);
  EXPECT_EQ(state.quit, -1);
}

TEST_F(ItemScreen, AGameCollectionThatDoesNotLoadEndsTheScreen) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("slicetree_1_0.reld"), "not a tree"));
  // The screen returns 0 without any key queued, so the failed load ends it before it waits for
  // input.
  EXPECT_EQ(item_screen(), 0);
  EXPECT_TRUE(logged("ITEM_SCREEN: Couldn't load slices!"));
}

}  // namespace

namespace {

// The arrow keys walk from the buttons row into the list and along it.
TEST_F(ItemScreen, TheArrowKeysMoveTheCursorFromTheButtonsIntoTheList) {
  // The arrow keys choose a neighbour by its place on the screen, so the positions have to be
  // worked out first.
  RefreshSliceScreenPos(root);
  ASSERT_EQ(state.cur, exit_button);
  input_tick({80});   // Down
  EXPECT_NE(plank_keyboard_nav(state), 0);
  EXPECT_EQ(state.cur, plank_of(0));
  // A tick without keys releases Down before Up is pressed.
  input_tick({});
  input_tick({72});   // Up
  EXPECT_NE(plank_keyboard_nav(state), 0);
  EXPECT_EQ(state.cur, exit_button);
}

}  // namespace
