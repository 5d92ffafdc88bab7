// Shops in process: stock values kept across changes of a ware's definition,
// which wares are listed, buying and hiring and their refusals, what selling
// pays or refuses and what it gives back, and money that stays in range.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "gamedata/hero_defs.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "menus/buy_screen.h"
#include "menus/sell_screen.h"
#include "menus/shop_stock_rules.h"
#include "slices/slice.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/test_files.h"

using namespace Reload;

namespace {

enum : int32_t { kPotion = 0, kSword = 1, kDagger = 2, kHeirloom = 3 };

class ShopRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Reload::Doc* items = fixtures::new_document("items");
    auto item = [&](int id, const char* name, int price, bool unsellable = false) {
      ItemDef def;
      def.name = name;
      def.buy_price = price;
      def.cannot_be_sold_or_dropped = unsellable;
      save_item_as_reload(def, id, items);
    };
    item(kPotion, "Potion", 10);
    item(kSword, "Sword", 50);
    item(kDagger, "Dagger", 7);
    item(kHeirloom, "Heirloom", 100, true);
    ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), items));
    FreeDocument(items);
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef cid = fixtures::sample_hero(1);
    cid.name = "Cid";
    cid.default_level = 1;
    setbit(cid.bits, 0, hero_bit_rename_on_add, 0);   // no naming screen on joining
    fixtures::append_hero_node(DocumentRoot(heroes), 0, cid);
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    FreeDocument(heroes);
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[35] = 0;
    gen[82] = 3;
    gen[85] = 5;
    gen[97] = 1;   // shops 0 and 1
    gen[193] = 99;
    reset_game_state_records();
    gam.shop_stock.assign(2, std::vector<int32_t>(50, 0));
    gam.shop_stock_sig.assign(2, std::vector<StockSignature>(50));
    clean_inventory(inventory);
    gold = 0;
    doc = CreateDocument();
    stuff = createnode(doc, "stuff_list");
    setrootnode(doc, stuff);
    state.stuff_root = stuff;
    buystuff_make_slices(state);
  }
  void TearDown() override {
    DeleteSlice(&state.root, 0);
    FreeDocument(doc);
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  // A ware under a new stuff slot.
  Node* ware(const char* kind, int id, int stock, int price, int slot) {
    Node* s = appendchildnode(stuff, "stuff_slot", slot);
    Node* w = appendchildnode(s, kind, id);
    if (stock < 0) appendchildnode(w, "infinite");
    else appendchildnode(w, "stock", stock);
    appendchildnode(w, "stockidx", slot);
    Node* deal = appendchildnode(w, std::string(kind) == "hero" ? "hire" : "buy");
    appendchildnode(deal, "price", price);
    return w;
  }
  std::string message() { return GetTextSliceData(state.message_text)->s; }
  bool logged(const std::string& part) {
    return fixtures::read_file_bytes(dir.at("g_debug.txt")).find(part) != std::string::npos;
  }

  fixtures::TempDir dir{"qnd_shop_rules"};
  std::unique_ptr<GameInFolder> game;
  Doc* doc = nullptr;
  Node* stuff = nullptr;
  BuyStuffState state;
};

TEST_F(ShopRules, StockFollowsChangesOfTheDefinition) {
  struct Step {
    int32_t kind, id, stock;
    int bought;      // purchases after the sync
    int32_t want;    // the value the sync gives
  };
  const std::vector<std::vector<Step>> plays = {
      {{0, kPotion, 5, 3, 6}, {0, kPotion, 7, 0, 5}},        // 3 of 5 sold, raised to 7: 4 left
      {{0, kPotion, 5, 0, 6}, {0, kSword, 5, 0, 6}},          // another ware: afresh
      {{0, kPotion, 3, 0, 4}, {0, kPotion, -1, 0, -1}},       // to unlimited
      {{0, kPotion, -1, 0, -1}, {0, kPotion, 3, 0, 4}},       // and back: afresh
      {{0, kPotion, 2, 2, 3}, {0, kPotion, 1, 0, 1}},         // never below sold out
      {{1, 0, 1, 0, 2}, {0, 0, 1, 0, 2}},                     // a hero, then an item of the same id
  };
  for (size_t p = 0; p < plays.size(); ++p) {
    gam.shop_stock[0][7] = 0;
    gam.shop_stock_sig[0][7] = StockSignature{};
    for (const Step& s : plays[p]) {
      EXPECT_EQ(shop_stock_sync(0, 7, s.kind, s.id, s.stock), s.want) << "play " << p;
      for (int i = 0; i < s.bought; ++i) gam.shop_stock[0][7] -= 1;
    }
  }
  EXPECT_EQ(shop_stock_sync(0, 50, 0, kPotion, 3), 1) << "outside the table reads as sold out";
  EXPECT_EQ(shop_stock_sync(9, 0, 0, kPotion, 3), 1);
  EXPECT_TRUE(logged("stock index 50 out of range"));
}

TEST_F(ShopRules, ListingSkipsSoldOutUnknownAndStrangeNodes) {
  ware("item", kPotion, 2, 10, 0);
  ware("item", kSword, 0, 50, 1);    // stock 0: sold out
  ware("item", 99, -1, 1, 2);        // no such item
  ware("hero", 0, -1, 0, 3);
  appendchildnode(stuff, "foo");
  EXPECT_EQ(count_shop_stuff(stuff, 0, 0), 1);
  EXPECT_TRUE(logged("in is_shop_empty: unexpected node stuff_list:/foo"));
  EXPECT_EQ(count_shop_stuff(stuff, 0, 1), 1);
  EXPECT_EQ(count_shop_stuff(stuff, 0, 2), 0);
  EXPECT_TRUE(is_shop_empty(1, 0)) << "a shop without records";
}

TEST_F(ShopRules, BuyingTheLastAffordableItem) {
  Node* potion = ware("item", kPotion, 2, 10, 0);
  gold = 10;
  MenuDef list;
  MenuState list_state;
  buystuff_refresh_menu(state, list, list_state);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0]->caption, "Potion");
  bool saw_two = false;
  for (const MenuDefItem* line : state.info_menu.items) saw_two |= line->caption == "2 in stock";
  EXPECT_TRUE(saw_two);
  ASSERT_TRUE(buystuff_can_buy(potion, state, true));
  buystuff_do_purchase(state, potion, 0);
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(count_item(kPotion), 1);
  EXPECT_EQ(message(), "Purchased Potion");
  EXPECT_EQ(gam.shop_stock[0][0], 2) << "one left";
  buystuff_refresh_menu(state, list, list_state);
  bool saw_one = false;
  for (const MenuDefItem* line : state.info_menu.items) saw_one |= line->caption == "1 in stock";
  EXPECT_TRUE(saw_one);
  EXPECT_FALSE(buystuff_can_buy(potion, state, true));
  EXPECT_EQ(message(), "Cannot Afford");
}

// The price line's box is as wide as its text and margins, 16 high; a line
// too wide for the screen takes the screen's width and wraps in it, the box
// as high as the wrapped text and 6 more.
TEST_F(ShopRules, APriceLineTooWideForTheScreenWrapsInAScreenWideBox) {
  std::vector<int32_t> font;
  get_default_game_font(font);
  setfont(font);
  Node* potion = ware("item", kPotion, -1, 10, 0);
  buystuff_update_info(state, potion);
  const std::string short_line = GetTextSliceData(state.price_text)->s;
  EXPECT_EQ(short_line, "$10");
  EXPECT_EQ(state.price_box->Width, textwidth(short_line) + 16);
  EXPECT_EQ(state.price_box->Height, 16);
  EXPECT_EQ(state.price_text->Fill, 0);

  Node* sword = ware("item", kSword, -1, 5, 1);
  Node* deal = GetChildByName(sword, "buy");
  for (int32_t traded : {kHeirloom, kDagger, kHeirloom}) appendchildnode(appendchildnode(deal, "trade", traded), "count", 2);
  buystuff_update_info(state, sword);
  const std::string long_line = GetTextSliceData(state.price_text)->s;
  ASSERT_GT(textwidth(long_line) + 16, 320) << long_line;
  EXPECT_EQ(state.price_box->Width, 320);
  EXPECT_EQ(state.price_text->Fill, 1);
  EXPECT_NE(GetTextSliceData(state.price_text)->wrap, 0);
  EXPECT_GE(state.price_text->Height, 20) << "two lines or more";
  EXPECT_EQ(state.price_box->Height, state.price_text->Height + 6);

  buystuff_update_info(state, potion);   // and back to one line
  EXPECT_EQ(state.price_box->Height, 16);
  EXPECT_EQ(state.price_text->Fill, 0);
}

// The info panel at 320x200: the inner box fills the panel under its top
// padding (168 x 151) and keeps 4 pixels of its own on each side, so the
// hero row and the info area are 160 wide and the area 151 - 44 - 8 = 99
// high; the info lines are 12 rows of 20 characters.
TEST_F(ShopRules, TheInfoPanelsRowsAreTheInnerBoxLessItsPadding) {
  Node* sword = ware("item", kSword, -1, 50, 0);
  buystuff_update_info(state, sword);
  EXPECT_EQ(state.hero_row->Width, 160);
  EXPECT_EQ(state.hero_row->Height, 44);
  EXPECT_EQ(state.info_sl->Width, 160);
  EXPECT_EQ(state.info_sl->Height, 99);
  EXPECT_EQ(state.info_menu.max_rows, 12);
  EXPECT_EQ(state.info_menu.min_chars, 20);
  EXPECT_EQ(state.info_menu.max_chars, 20);
}

TEST_F(ShopRules, RefusalsForAFullInventoryAndAFullParty) {
  Node* potion = ware("item", kPotion, -1, 0, 0);
  for (int i = 0; i <= 5; ++i) getitem(kSword, 99);
  EXPECT_FALSE(buystuff_can_buy(potion, state, true));
  EXPECT_EQ(message(), "No room in inventory");
  Node* cid = ware("hero", 0, -1, 0, 1);
  for (int slot = 0; slot < 4; ++slot) gam.hero[slot].id = 0;
  EXPECT_FALSE(buystuff_can_buy(cid, state, true));
  EXPECT_EQ(message(), "No room in party");
}

TEST_F(ShopRules, HiringAddsTheHero) {
  Node* cid = ware("hero", 0, -1, 0, 0);
  ASSERT_TRUE(buystuff_can_buy(cid, state, true));
  buystuff_do_purchase(state, cid, 0);
  EXPECT_EQ(gam.hero[0].id, 0);
  EXPECT_EQ(message(), "Cid Joined!");
}

TEST_F(ShopRules, SellingPaysRefusesAndClampsMoney) {
  getitem(kSword, 1);     // slot 0: not listed, half of 50
  getitem(kHeirloom, 1);  // slot 1: never sold
  getitem(kDagger, 1);    // slot 2: half of 7 is 3
  std::vector<int32_t> records(50 * 42, 0);
  std::vector<bool> cannot;
  std::vector<int32_t> prices;
  sell_permissions(-1, 42, cannot, prices, records);
  EXPECT_EQ(sell_info_text(0, records, cannot, prices, -1, 42), "Worth $25");
  EXPECT_EQ(sell_info_text(1, records, cannot, prices, -1, 42), "CANNOT SELL");
  EXPECT_EQ(prices[2], 3);
  std::string said;
  EXPECT_FALSE(sell_slot(0, 1, records, -1, 42, cannot, prices, said));
  gold = 1999999990;
  ASSERT_TRUE(sell_slot(0, 0, records, -1, 42, cannot, prices, said));
  EXPECT_EQ(said, "Sold Sword");
  EXPECT_EQ(gold, 2000000000);
  EXPECT_FALSE(inventory[0].used);
  add_money(-5000000000LL);
  EXPECT_EQ(gold, 0);
}

TEST_F(ShopRules, SellTypesChangeTheStockAndTradeItemsAreGiven) {
  getitem(kDagger, 2);
  std::vector<int32_t> records(50 * 42, 0);
  auto rec = [&](int i, int w) -> int32_t& { return records[size_t(i) * 42 + w]; };
  rec(0, 18) = kDagger; rec(0, 27) = 4; rec(0, 26) = 2; rec(0, 37) = 1;   // increment, stock index 0
  rec(0, 28) = kPotion + 1; rec(0, 29) = 0;                                 // and a Potion
  rec(1, 18) = kDagger; rec(1, 27) = 6; rec(1, 26) = 1; rec(1, 37) = 2;   // acquire, stock index 1
  gam.shop_stock[0][0] = 1;   // sold out
  gam.shop_stock[0][1] = 3;
  std::vector<bool> cannot;
  std::vector<int32_t> prices;
  sell_permissions(1, 42, cannot, prices, records);
  EXPECT_EQ(prices[0], 6) << "the later record's price";
  EXPECT_EQ(sell_info_text(0, records, cannot, prices, 1, 42), "Worth $6 and a Potion");
  std::string said;
  ASSERT_TRUE(sell_slot(0, 0, records, 1, 42, cannot, prices, said));
  EXPECT_EQ(gam.shop_stock[0][0], 2) << "one back in stock";
  EXPECT_EQ(gam.shop_stock[0][1], -1) << "unlimited";
  EXPECT_EQ(count_item(kPotion), 1);
  EXPECT_EQ(gold, 6);
}

}  // namespace
