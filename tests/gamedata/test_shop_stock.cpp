// Shop stock: the stuff records of a shop as a tree and as flat records, and
// a game folder's about line.
#include "gamedata/shop_stock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_game.h"
#include "fixtures/battle_lumps.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

using namespace Reload;
using fixtures::StoredStuff;

// Writes small shop and stuff files into a temporary folder, loads shop 1 from them and compares
// the result with expected text or words. Entries start as StoredStuff values built here, become
// fixed-length records through write_shop1 or the flat-record test, and come back either as a node
// tree, which render turns into one string, or as a flat array. The loaders find the files through
// the global workingdir and game_lump_prefix, which the fixture sets and later restores or clears.
// The record length comes from a cached size table, so that cache has to be dropped whenever
// binsize.bin changes.
StoredStuff stuff(const std::string& name, int16_t type, int16_t id, int16_t stock, int16_t price,
                  int16_t level_or_sell_type, int16_t stockidx) {
  StoredStuff s;
  s.name = name;
  s.type = type;
  s.id = id;
  s.stock = stock;
  s.price = price;
  s.level_or_sell_type = level_or_sell_type;
  s.stockidx = stockidx;
  return s;
}

// A subtree as text: name=value{children}, string values quoted.
std::string render(Node* node) {
  std::string out = NodeName(node);
  switch (GetNodeType(node)) {
    case rltInt: out += "=" + std::to_string(GetInteger(node)); break;
    case rltString: out += "=\"" + GetString(node) + "\""; break;
    // Nodes of other types, such as buy or infinite, show as a bare name with no value.
    default: break;
  }
  if (NumChildren(node) == 0) return out;
  out += "{";
  for (Node* c = FirstChild(node); c; c = NextSibling(c))
    out += render(c) + (NextSibling(c) ? " " : "");
  return out + "}";
}

class ShopStock : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir = workingdir;
    // The loaders use these globals, so they must point into the temporary folder before anything
    // is loaded; TearDown puts the old workingdir back for later tests.
    workingdir = dir.path() + "/";
    game_lump_prefix = dir.at("game");
    // 84 bytes is 42 words, matching the default record_words of write_shop1; the two must agree
    // or the loader would step through the records at the wrong length.
    set_stuff_bytes(84);
    doc = CreateDocument();
    list = createnode(doc, "stuff_list");
    // As root, the list belongs to the document, so FreeDocument in TearDown frees it along with
    // the slots loaded into it.
    setrootnode(doc, list);
  }
  void TearDown() override {
    FreeDocument(doc);
    really_close_lazy_files();
    clear_record_sizes_cache();
    game_lump_prefix.clear();
    workingdir = saved_workingdir;
  }
  void set_stuff_bytes(int16_t bytes) {
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[1] = bytes;
    write("binsize.bin", fixtures::word_bytes(sizes));
    // Without this a size cached by an earlier load would still be used after the table is
    // rewritten.
    clear_record_sizes_cache();
  }
  void write(const std::string& name, const std::string& bytes) {
    // Closes files still held open from an earlier load before their bytes are replaced, since one
    // test may write the same name several times.
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  // Shop 1 with the given entries (its records follow shop 0's 50), stored
  // record_words words long.
  void write_shop1(int16_t last_entry, const std::vector<StoredStuff>& entries,
                   int record_words = 42) {
    write("game.sho", fixtures::record_bytes(20, {{}, fixtures::shop_words(last_entry)}));
    // Fifty blank records stand for shop 0, so entry n of shop 1 lands at record 50 + n.
    std::vector<std::vector<int16_t>> records(50);
    for (const StoredStuff& s : entries) records.push_back(fixtures::stuff_words(s, record_words));
    write("game.stf", fixtures::record_bytes(record_words, records));
  }
  std::vector<std::string> slots() {
    std::vector<std::string> out;
    for (Node* c = FirstChild(list); c; c = NextSibling(c)) out.push_back(render(c));
    return out;
  }

  fixtures::TempDir dir{"qnd_shop_stock"};
  LogCapture log;
  std::string saved_workingdir;
  Doc* doc = nullptr;
  Node* list = nullptr;
};

TEST_F(ShopStock, ItemAndHeroEntries) {
  StoredStuff potion = stuff("Potion", 0, 7, -1, 25, 2, 0);
  potion.buy_tag = 3;
  potion.buy_set_tag = 4;
  potion.sell_tag = 5;
  potion.sell_set_tag = 6;
  // Trade items are stored one higher and counts one lower than shown, with item 0 meaning none:
  // {3, 1} becomes trade=2{count=2}, {9, 0} becomes trade=8{count=1}, and {0, 5} is dropped
  // despite its count.
  potion.trade_ins = {{{3, 1}, {0, 0}, {9, 0}, {0, 5}}};   // the last has no item
  potion.sell_trade = 5;
  potion.sell_trade_count = 2;
  // For a hero the shared level_or_sell_type field is a level, and no sell node is made. The
  // stored stock index 10 counts from one and shows as 9.
  StoredStuff hero = stuff("Ann", 1, 2, 3, 100, 4, 10);
  hero.trade_ins[3] = {11, 0};
  write_shop1(1, {potion, hero});
  load_shop_stuff(1, list);
  EXPECT_EQ(slots(), (std::vector<std::string>{
                         "stuff_slot=0{item=7{name=\"Potion\" infinite stockidx=0 "
                         "buy{require_tag=3 set_tag=4 price=25 trade=2{count=2} trade=8{count=1}} "
                         "sell{require_tag=5 set_tag=6 trade=4{count=3} sell_type=\"increment\"}}}",
                         "stuff_slot=1{hero=2{level=4 name=\"Ann\" stock=3 stockidx=9 "
                         "hire{require_tag=0 set_tag=0 price=100 trade=10{count=1}}}}"}));
  EXPECT_FALSE(log.contains("should start empty"));
}

TEST_F(ShopStock, EdgeCases) {
  // Stock -2 gives neither a stock nor an infinite node, hero level -1 gives no level node, and
  // sell type 4 gives a sell node without sell_type. A stored index of 0 falls back to the entry's
  // own position, here 3.
  struct Case {
    const char* what;
    StoredStuff stuff;
    int position;
    const char* want;   // the ware's children before its buy or hire node
    const char* sell;   // its sell node, "" for none
  } cases[] = {
      {"stock -2", stuff("", 0, 0, -2, 0, 0, 1), 0, "name=\"\" stockidx=0",
       "sell{require_tag=0 set_tag=0 sell_type=\"normal\"}"},
      {"hero level -1", stuff("", 1, 0, 0, 0, -1, 1), 0, "name=\"\" stock=0 stockidx=0", ""},
      {"sell type 4", stuff("", 0, 0, 0, 0, 4, 1), 0, "name=\"\" stock=0 stockidx=0",
       "sell{require_tag=0 set_tag=0}"},
      {"own position", stuff("", 0, 0, 0, 0, 3, 0), 3, "name=\"\" stock=0 stockidx=3",
       "sell{require_tag=0 set_tag=0 sell_type=\"refuse\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freechildren(list);
    // Default entries fill the places before the tested one, so the case at position 3 loads four
    // slots and its own is the last.
    std::vector<StoredStuff> entries(size_t(c.position) + 1);
    entries[size_t(c.position)] = c.stuff;
    write_shop1(int16_t(c.position), entries);
    load_shop_stuff(1, list);
    ASSERT_EQ(NumChildren(list), c.position + 1);
    Node* slot = list->lastChild;
    Node* ware = FirstChild(slot);
    std::string before;
    // Collects only the children ahead of buy or hire, so a node that should be absent, such as
    // level, would show up as extra text.
    for (Node* n = FirstChild(ware); n && NodeName(n) != "buy" && NodeName(n) != "hire";
         n = NextSibling(n))
      before += (before.empty() ? "" : " ") + render(n);
    EXPECT_EQ(before, c.want);
    Node* sell = GetChildByName(ware, "sell");
    EXPECT_EQ(sell ? render(sell) : "", c.sell);
  }
}

TEST_F(ShopStock, EntryCountsAreBounded) {
  write_shop1(0, {stuff("A", 0, 0, 0, 0, 0, 0)});
  load_shop_stuff(1, list);
  EXPECT_EQ(NumChildren(list), 1) << "word 16 = 0: one entry";

  freechildren(list);
  // The word holds the index of the last entry, so -1 means no entries.
  write_shop1(-1, {stuff("A", 0, 0, 0, 0, 0, 0)});
  load_shop_stuff(1, list);
  EXPECT_EQ(NumChildren(list), 0);

  // The stuff file holds only shop 0's 50 records here, yet 50 slots are still made for shop 1:
  // the count comes from the shop record, not from the length of the stuff file.
  write_shop1(200, {});
  load_shop_stuff(1, list);
  EXPECT_EQ(NumChildren(list), 50) << "a shop has 50 entries, the rest are the next shop's";
  EXPECT_EQ(GetInteger(list->lastChild), 49);

  // Not empty: warned about, appended to.
  const int before = NumChildren(list);
  write_shop1(0, {stuff("A", 0, 0, 0, 0, 0, 0)});
  load_shop_stuff(1, list);
  EXPECT_TRUE(log.contains("WARNING: load_shop_stuff, stuff_list node should start empty"));
  EXPECT_EQ(NumChildren(list), before + 1);

  freechildren(list);
  // A negative shop number adds nothing to the list.
  load_shop_stuff(-1, list);
  EXPECT_EQ(NumChildren(list), 0);
}

TEST_F(ShopStock, OlderShorterRecords) {
  // Records of 30 words: the trade-ins after word 29 and the stock index
  // were not stored yet.
  set_stuff_bytes(60);
  StoredStuff old = stuff("Old", 0, 4, 0, 9, 0, 0);
  old.sell_trade = 2;
  // The last argument must match the 60 bytes set above. Word 37, the stock index, is beyond a
  // 30-word record and counts as 0, so each slot takes its position.
  write_shop1(1, {old, stuff("", 0, 5, 0, 0, 0, 0)}, 30);
  load_shop_stuff(1, list);
  EXPECT_EQ(slots(), (std::vector<std::string>{
                         "stuff_slot=0{item=4{name=\"Old\" stock=0 stockidx=0 "
                         "buy{require_tag=0 set_tag=0 price=9} "
                         "sell{require_tag=0 set_tag=0 trade=1{count=1} sell_type=\"normal\"}}}",
                         "stuff_slot=1{item=5{name=\"\" stock=0 stockidx=1 "
                         "buy{require_tag=0 set_tag=0 price=0} "
                         "sell{require_tag=0 set_tag=0 sell_type=\"normal\"}}}"}));
}

TEST_F(ShopStock, FlatRecords) {
  struct Case {
    int16_t stored_bytes;
    // Current, shorter and longer stored records; the array keeps 42 words per entry in all three
    // cases.
    int record_words;
  } cases[] = {{84, 42}, {60, 30}, {100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_bytes);
    set_stuff_bytes(c.stored_bytes);
    std::vector<StoredStuff> entries(50);
    for (int i = 0; i < 50; ++i) entries[size_t(i)] = stuff("", 0, int16_t(100 + i), 0, 7, 0, 0);
    entries[3].stockidx = 20;
    std::vector<std::vector<int16_t>> records(50);
    for (const StoredStuff& s : entries) {
      std::vector<int16_t> words = fixtures::stuff_words(s, c.record_words);
      if (c.record_words > 42) words[42] = 555;   // beyond this format's record
      records.push_back(words);
    }
    write("game.stf", fixtures::record_bytes(c.record_words, records));

    // Filled with -1 so that a word the loader leaves untouched can be told from one it sets to 0.
    std::vector<int32_t> array(50 * 42, -1);
    load_shop_stuff_array(array, 1);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(array[size_t(i * 42 + 18)], 100 + i) << i;
      EXPECT_EQ(array[size_t(i * 42 + 24)], 7) << i;
      // An absent or zero stock index becomes position + 1 here, still counting from one, unlike
      // in the tree. Entry 3 keeps its 20 only if word 37 was stored; with 30-word records it gets
      // 4.
      EXPECT_EQ(array[size_t(i * 42 + 37)], c.record_words > 37 && i == 3 ? 20 : i + 1) << i;
      EXPECT_EQ(array[size_t(i * 42 + 41)], 0) << i;
    }
  }
  // Room for two whole entries (84 words) and 16 words of a third: loading stops at the array's
  // end, and index 99, word 15 of that third entry, is still filled in.
  std::vector<int32_t> short_array(100, -1);
  load_shop_stuff_array(short_array, 1);
  EXPECT_EQ(short_array[18], 100);
  EXPECT_EQ(short_array[42 + 37], 2);
  EXPECT_EQ(short_array[99], 0);
}

TEST_F(ShopStock, AboutLine) {
  write("browse.txt", fixtures::browse_bytes("Long name", "About the game"));
  EXPECT_EQ(load_game_about_line(dir.path()), "About the game");
  EXPECT_EQ(load_game_about_line(dir.path() + "/"), "About the game");
  EXPECT_EQ(load_game_about_line(dir.at("missing")), "");
  // workingdir points at the folder holding this browse.txt, so falling back to it would have
  // returned the line.
  EXPECT_EQ(load_game_about_line(""), "") << "not the working folder's";
}

}  // namespace
