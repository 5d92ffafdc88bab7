// Shop stock: the stuff records of a shop as a tree and as flat records.
#include "gamedata/shop_stock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"   // game_lump_prefix
#include "gamedata/game_title.h"
#include "gamedata/names.h"    // readbinstring
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/records.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

constexpr int kShopWords = 20;
constexpr int kShopLastStuffWord = 16;
constexpr int kStuffKind = 1;
constexpr int kNameLength = 16;
// Stored as index + 1, so that 0 can mean "not set". A 64-byte record has only 32 words and lacks
// this one, which then reads as 0.
constexpr int kStockIndexWord = 37;
// Every word read below lies within this many.
constexpr int kStuffWordsRead = kStockIndexWord + 1;

// Word positions in a stuff record. Word 26 has two meanings: the level of a hero, the sell type
// of an item.
enum StuffWord {
  kType = 17, kId = 18, kStock = 19, kBuyTag = 20, kSellTag = 21, kBuySetTag = 22,
  kSellSetTag = 23, kPrice = 24, kLevelOrSellType = 26, kSellTrade = 28, kSellTradeCount = 29,
};
// Buying or hiring: the four trade-in items (+ 1) and their counts (- 1).
constexpr std::array<std::array<int, 2>, 4> kTradeIns{{{25, 30}, {31, 32}, {33, 34}, {35, 36}}};

constexpr std::array<const char*, 4> kSellTypes{"normal", "acquire", "increment", "refuse"};

// Its stuff record numbers (shop x 50 + entry) must not overflow.
bool valid_shop(int shop) { return shop >= 0 && shop < INT32_MAX / stuff_per_shop; }

// Records in the file have the stored length, arrays handed to callers the current one. They can
// differ, for example 32 words (64 bytes) against 42 (84 bytes). A negative stored size counts as
// 0.
int stored_stuff_words() { return std::max(getbinsize(kStuffKind) / 2, 0); }
int current_stuff_words() { return curbinsize(kStuffKind) / 2; }

// The offsets make zeroed words mean "no trade" and "one of it": item word 6 with count word 2
// gives trade 5, count 3. The sum is done in 64 bits so that the largest count word cannot
// overflow.
void add_trade(Node* parent, int32_t item_plus_1, int32_t count_minus_1) {
  if (item_plus_1 < 1) return;
  Node* trade = appendchildnode(parent, "trade", item_plus_1 - 1);
  appendchildnode(trade, "count", int64_t(count_minus_1) + 1);
}

// Type 1 makes a hero, any other type an item. The words must reach at least to kStockIndexWord,
// and that word is changed in place when it is 0.
void add_stuff_slot(Node* stuff_list, int entry, std::span<int32_t> words) {
  Node* slot = appendchildnode(stuff_list, "stuff_slot", entry);
  const bool hero = words[kType] == 1;
  Node* ware = appendchildnode(slot, hero ? "hero" : "item", words[kId]);
  if (hero && words[kLevelOrSellType] >= 0) appendchildnode(ware, "level", words[kLevelOrSellType]);
  appendchildnode(ware, "name", readbinstring(words, 0, kNameLength, 0));
  // Values below -1 add neither node.
  if (words[kStock] == -1) {
    appendchildnode(ware, "infinite");
  } else if (words[kStock] >= 0) {
    appendchildnode(ware, "stock", words[kStock]);
  }
  // Entry 7 with a 0 here becomes 8, so its stockidx is 7, its own slot.
  if (words[kStockIndexWord] == 0) words[kStockIndexWord] = entry + 1;
  appendchildnode(ware, "stockidx", words[kStockIndexWord] - 1);

  Node* buy = appendchildnode(ware, hero ? "hire" : "buy");
  appendchildnode(buy, "require_tag", words[kBuyTag]);
  appendchildnode(buy, "set_tag", words[kBuySetTag]);
  appendchildnode(buy, "price", words[kPrice]);
  for (const auto& [item, count] : kTradeIns) add_trade(buy, words[size_t(item)], words[size_t(count)]);
  if (hero) return;

  Node* sell = appendchildnode(ware, "sell");
  appendchildnode(sell, "require_tag", words[kSellTag]);
  appendchildnode(sell, "set_tag", words[kSellSetTag]);
  add_trade(sell, words[kSellTrade], words[kSellTradeCount]);
  const int32_t sell_type = words[kLevelOrSellType];
  if (sell_type >= 0 && sell_type < int32_t(kSellTypes.size()))
    appendchildnode(sell, "sell_type", kSellTypes[size_t(sell_type)]);
}

}  // namespace

// The result is an inclusive index, so callers loop up to and including it; -1 makes that loop run
// zero times. A stored 60 gives 49.
int shop_last_stuff_slot(int shop) {
  if (!valid_shop(shop)) return -1;
  std::array<int32_t, kShopWords> shoprec{};
  loadrecord(shoprec, game_lump_prefix + ".sho", kShopWords, shop);
  // Entries past the shop's 50 would be another shop's.
  return std::clamp(shoprec[kShopLastStuffWord], -1, stuff_per_shop - 1);
}

void load_shop_stuff(int shop, Node* stuff_list) {
  if (NumChildren(stuff_list) > 0)
    debug("WARNING: load_shop_stuff, stuff_list node should start empty");
  if (!valid_shop(shop)) return;
  const int last = shop_last_stuff_slot(shop);

  const int stored = stored_stuff_words();
  // Sized for the longest of the three, so that word 37 can be indexed even when the stored
  // records are shorter.
  std::vector<int32_t> words(size_t(std::max({stored, current_stuff_words(), kStuffWordsRead})));
  for (int entry = 0; entry <= last; ++entry) {
    // The buffer is shared by all entries. With 32 stored words, the stock index that entry 0 was
    // given would otherwise still be there for entry 1.
    std::fill(words.begin(), words.end(), 0);
    loadrecord(words, game_lump_prefix + ".stf", stored, shop * stuff_per_shop + entry);
    add_stuff_slot(stuff_list, entry, words);
  }
}

void load_shop_stuff_array(std::span<int32_t> array, int shop) {
  const int current = current_stuff_words();
  const size_t wanted = size_t(stuff_per_shop) * size_t(current);
  // Done before the shop number is checked, so an impossible shop yields zeros, without stock
  // indices.
  std::fill_n(array.begin(), std::min(wanted, array.size()), 0);
  if (!valid_shop(shop)) return;
  const int stored = stored_stuff_words();
  if (stored > 0) {
    std::vector<int32_t> records(size_t(stuff_per_shop) * size_t(stored), 0);
    // Reads all 50 entries as one long record, so the record number is the shop itself and not
    // shop x 50 + entry.
    loadrecord(records, game_lump_prefix + ".stf", stuff_per_shop * stored, shop);
    // Entries stored longer than this format's are cut to it.
    const size_t keep = size_t(std::min(stored, current));
    for (size_t i = 0; i < size_t(stuff_per_shop); ++i) {
      // Each entry moves from the stored spacing to the current one: with 32 and 42 words, entry 3
      // goes from word 96 to word 126.
      const size_t at = i * size_t(current);
      if (at >= array.size()) break;
      std::copy_n(records.begin() + ptrdiff_t(i * size_t(stored)),
                  std::min(keep, array.size() - at), array.begin() + ptrdiff_t(at));
    }
  }
  // In records too short for a stock index, the word computed below would belong to a later entry.
  if (current <= kStockIndexWord) return;
  for (size_t i = 0; i < size_t(stuff_per_shop); ++i) {
    const size_t word = i * size_t(current) + kStockIndexWord;
    if (word < array.size() && array[word] == 0) array[word] = int32_t(i) + 1;
  }
}

std::string load_game_about_line(const std::string& folder) {
  // An empty folder would mean the working folder's own file.
  if (folder.empty()) return "";
  return read_browse_record(path_in_folder(folder, "browse.txt"), 1);
}
