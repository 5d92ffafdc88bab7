// The demo game's shops as the shop screens read them: shop 0's entries and
// wares, the inn-only shop 1, and what its shop pays for the demo's items.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/shop_stock.h"
#include "menus/menu_def.h"
#include "menus/sell_screen.h"
#include "menus/textbox.h"
#include "menus/shop_screens.h"
#include "menus/shop_stock_rules.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/test_files.h"

namespace {

// Runs the shop code directly, without a screen, against a demo game written fresh for each test.
// Set-up writes the game to a temporary folder, points the lump prefix at it and then fills the
// global records that the shop, inventory and text box calls work from. Because those records are
// global, tear-down clears them again so that nothing leaks into the next test.
class DemoShops : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    game = std::make_unique<GameInFolder>(dir.at("demo.rpgdir"));
    game_lump_prefix = dir.at("demo.rpgdir") + "/demo";
    // Zeroing comes first: it sizes the array for the writes below and drops values left by other
    // tests.
    gen.assign(gen_length, 0);
    gen[35] = 2;
    gen[39] = fixtures::demo_last_box;
    gen[82] = 4;
    gen[85] = 5;
    gen[97] = 1;
    gen[193] = 99;
    reset_game_state_records();
    gam.shop_stock.assign(2, std::vector<int32_t>(50, 0));   // as a game reset makes them
    gam.shop_stock_sig.assign(2, std::vector<StockSignature>(50));
    clean_inventory(inventory);
  }
  void TearDown() override {
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  // Declared before game, so it is destroyed after it: the folder outlives the object that uses
  // it.
  fixtures::TempDir dir{"qnd_demo_shops"};
  std::unique_ptr<GameInFolder> game;
};

TEST_F(DemoShops, EntriesWaresAndTheInnOnlyShop) {
  MenuDef menu;
  std::array<int32_t, 20> rec{};
  // The result is the index of the last row, not a count: six captions give 5.
  EXPECT_EQ(build_shop_menu(0, menu, rec), 5);
  std::string captions;
  for (const MenuDefItem* item : menu.items) captions += (captions.empty() ? "" : " ") + item->caption;
  EXPECT_EQ(captions, "Buy Sell Hire Inn Equip Exit");
  EXPECT_EQ(rec[18], 10) << "the inn price";
  MenuDef inn;
  EXPECT_EQ(build_shop_menu(1, inn, rec), 1) << "the inn alone: single-entry mode";
  EXPECT_FALSE(is_shop_empty(0, 0));
  EXPECT_FALSE(is_shop_empty(0, 1));
  EXPECT_TRUE(is_shop_empty(1, 0));

  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "stuff_list");
  Reload::setrootnode(doc, root);
  load_shop_stuff(0, root);
  // Stock is held plus one, so two Potions read as 3.
  EXPECT_EQ(shop_stock_of_node(0, Reload::FirstChild(root)), 3) << "two Potions in stock";
  Reload::FreeDocument(doc);
}

TEST_F(DemoShops, TheUnlistedSwordSellsForHalfTheListedPotionForItsPriceAndTheHeirloomNever) {
  // The order matters: the inventory was emptied in set-up, so these land in slots 0, 1 and 2, and
  // the checks below pass those slots, not the item ids 1, 4 and 0.
  getitem(1, 1);   // Sword
  getitem(4, 1);   // Heirloom
  getitem(0, 1);   // Potion
  std::vector<int32_t> records(50 * 42, 0);
  load_shop_stuff_array(records, 0);
  std::vector<bool> cannot;
  std::vector<int32_t> prices;
  // Needs the records loaded above; it fills both empty vectors, which the texts are then made
  // from.
  sell_permissions(1, 42, cannot, prices, records);
  EXPECT_EQ(sell_info_text(0, records, cannot, prices, 1, 42), "Worth $25");
  EXPECT_EQ(sell_info_text(1, records, cannot, prices, 1, 42), "CANNOT SELL");
  EXPECT_EQ(sell_info_text(2, records, cannot, prices, 1, 42), "Worth $5") << "the stuff record's sell price";
}

// The market and inn boxes open shop 0 and the inn-only shop 1 (stored plus one)
// whatever the tags.
TEST_F(DemoShops, TheMarketAndInnBoxesOpenTheShops) {
  const std::pair<int, int32_t> boxes[] = {{fixtures::demo_market_box, 1}, {fixtures::demo_inn_box, 2}};
  for (const auto& [number, shop_plus_one] : boxes) {
    TextBox box;
    LoadTextBox(box, number);
    EXPECT_EQ(box.shop_condition, -1) << number;
    EXPECT_EQ(box.shop_or_inn, shop_plus_one) << number;
  }
  TextBox welcome;
  LoadTextBox(welcome, 1);
  // Storing shops plus one leaves 0 free to mean no shop, so shop 0 is held as 1.
  EXPECT_EQ(welcome.shop_or_inn, 0) << "the talker's box opens nothing";
}

}  // namespace
