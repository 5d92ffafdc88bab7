/*
 * Makes edited copies of the demo game's lumps for the shop tests, and a settings document to go
 * with them. The lump lists are passed and returned by value, so edits can be chained:
 * wider_shop_game sends shop_game's result through with_wider_market, which only supplies the
 * wares for with_market_wares. Lumps are found by name, and one that is absent is passed over
 * silently.
 */
#include "menus/support_shop_games.h"

#include <filesystem>

#include "fixtures/battle_lumps.h"
#include "fixtures/demo_game.h"
#include "fixtures/documents.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/records.h"
#include "fixtures/textbox_lumps.h"
#include "menus/support_demo_replay.h"
#include "storage/reload.h"
#include "support/test_files.h"

namespace demo_replay {

namespace {
constexpr int kGiftBox = fixtures::demo_last_box + 1;   // appended after the demo's own boxes
}  // namespace

std::vector<fixtures::Lump> shop_game() {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::NPCDefWords keeper = fixtures::new_npc_def_words(), reporter = fixtures::new_npc_def_words();
  keeper[0] = 2;
  keeper[4] = kGiftBox;
  reporter[0] = 3;
  reporter[12] = fixtures::demo_report_script;
  fixtures::TextBoxRecord gift;
  gift.text[0] = "Take these 10 gold.";
  gift.money_condition = -1;
  gift.money_change = 10;
  gift.next_condition = -1;
  // The box hands over to the market's box, which is how talking to the shopkeeper leads to the
  // shop.
  gift.next_box = fixtures::demo_market_box;
  for (fixtures::Lump& l : lumps) {
    if (l.name == "demo.n00") {
      const std::string added = fixtures::npc_def_bytes({keeper, reporter}).substr(7);
      // In the demo's unused definitions, after its own.
      l.data.replace(7 + size_t(fixtures::demo_map0_npcs) * 38, added.size(), added);
    } else if (l.name == "demo.l00") {
      const int defs = fixtures::demo_map0_npcs;   // the demo's own come first
      const struct { int slot, x, y, def; } placed[] = {
          {defs, fixtures::demo_start_x + 2, fixtures::demo_start_y, defs},
          {defs + 1, fixtures::demo_start_x + 1, fixtures::demo_start_y + 1, defs + 1}};
      for (const auto& p : placed) {
        // The row and the definition number are stored one higher than they are counted here, so
        // definition 0 would be written as 1.
        const int16_t fields[4] = {int16_t(p.x), int16_t(p.y + 1), int16_t(p.def + 1), 2};
        for (int a = 0; a < 4; ++a) put_word(l.data, 7 + size_t(a * 300 + p.slot) * 2, fields[a]);
      }
    } else if (l.name == "demo.say") {
      // Appending gives the record the number after the demo's last box, which is the kGiftBox
      // that the shopkeeper's definition refers to.
      l.data += fixtures::textbox_record_bytes(gift);
    } else if (l.name == "demo.gen") {
      // Word 39, at byte 85, has to rise to the new last box number along with the appended
      // record.
      put_word(l.data, 7 + 2 * 39, kGiftBox);
    }
  }
  return lumps;
}

std::vector<fixtures::Lump> wider_shop_game() { return with_wider_market(shop_game()); }

std::vector<fixtures::Lump> with_wider_market(std::vector<fixtures::Lump> lumps) {
  return with_market_wares(
      std::move(lumps),
      {{.name = "Potion", .type = 0, .id = 0, .stock = 2, .price = 10},
       {.name = "Sword", .type = 0, .id = 1, .stock = -1, .price = 50},
       {.name = "Cid", .type = 1, .id = 2, .stock = -1, .price = 0, .level_or_sell_type = -1},
       {.name = "Bo", .type = 1, .id = 1, .stock = -1, .price = 20, .level_or_sell_type = -1}});
}

std::vector<fixtures::Lump> with_market_wares(std::vector<fixtures::Lump> lumps,
                                              const std::vector<fixtures::StoredStuff>& wares) {
  std::vector<std::vector<int16_t>> stuff;
  for (const fixtures::StoredStuff& w : wares) stuff.push_back(fixtures::stuff_words(w));
  for (fixtures::Lump& l : lumps) {
    // The whole lump is replaced, so wares it held for other shops are gone as well.
    if (l.name == "demo.stf") l.data = fixtures::record_bytes(42, stuff);
    // The word holds the last index, not the count: four wares store 3 at byte 32. It must change
    // together with the records above.
    if (l.name == "demo.sho") put_word(l.data, 2 * 16, int16_t(wares.size() - 1));   // shop 0's last ware
  }
  return lumps;
}

std::vector<fixtures::Lump> at_resolution(std::vector<fixtures::Lump> lumps, int w, int h) {
  fixtures::set_demo_gen_words(lumps, {{194, int16_t(w)}, {195, int16_t(h)}});
  return lumps;
}

std::string mouse_menus_settings(const std::string& title, bool battles) {
  Reload::Doc* doc = fixtures::new_document("general_data");
  Reload::Node* root = Reload::DocumentRoot(doc);
  // The inner call returns the new title_options node, so titletext becomes its child and not the
  // root's.
  Reload::appendchildnode(Reload::appendchildnode(root, "title_options"), "titletext", title.c_str());
  Reload::Node* mouse = Reload::appendchildnode(root, "mouse");
  Reload::appendchildnode(mouse, "mouse_menus", 1);
  // Without battles the node is left out altogether, not written as 0.
  if (battles) Reload::appendchildnode(mouse, "mouse_battles", 1);
  return fixtures::document_bytes(doc);
}

}  // namespace demo_replay
