// Item definitions from the old ".itm" lump: 16-bit words, record size from
// "binsize.bin".
#include <algorithm>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"  // game_lump_prefix
#include "gamedata/item_defs.h"
#include "gamedata/names.h"
#include "gamedata/old_elementals.h"
#include "gamedata/record_sizes.h"
#include "storage/records.h"

namespace {

// Words of the record that the reader takes.
constexpr int kItmLayoutWords = 240;
constexpr int kSlotWord = 239;
constexpr int32_t kSlotsConverted = 1 << 15;

}  // namespace

// The result is at least 240 words, so a buffer of this size always holds word 239 and
// load_item_from_old can index fixed positions without checking them, even when the stored record
// is shorter.
int itm_record_words() { return std::max(dimbinsize(12) + 1, kItmLayoutWords); }

void loaditemdata_old_itm_format(std::span<int32_t> record, int id) {
  std::fill(record.begin(), record.end(), 0);
  // The buffer is already zeroed here, so a bad id gives the caller a blank record instead of
  // leftovers.
  if (id < 0 || id > gen[82]) {
    debug("loaditemdata_old_itm_format:" + std::to_string(id) + " out of range");
    return;
  }
  // getbinsize counts bytes, hence the halving; the cap keeps a short buffer from being overrun.
  const int words = std::min<int>(getbinsize(12) / 2, int(record.size()));
  if (!loadrecord(record, game_lump_prefix + ".itm", words, id, false)) {
    debug("loaditemdata_old_itm_format:" + std::to_string(id) + " loadrecord failed");
  }
  if (record.size() <= size_t(kSlotWord)) return;
  int32_t& slots = record[kSlotWord];
  // Without the marker bit, the slot comes from word 49, which counts from 1. If word 49 is 1 and
  // word 239 is 0, bit 0 and the marker are set, giving 32769. A 0 in word 49 adds no slot. The
  // marker stops a second conversion.
  if (!(slots & kSlotsConverted)) {
    const int32_t slot = record[49] - 1;
    if (slot >= 0 && slot < kItemEquipSlots) slots |= int32_t(1) << slot;
    slots |= kSlotsConverted;
  }
}

void load_item_from_old(ItemDef& item, int id) {
  item = ItemDef{};
  std::vector<int32_t> rec(size_t(itm_record_words()), 0);
  loaditemdata_old_itm_format(rec, id);
  item.name = readbinstring(rec, 0, 8, 0);
  item.info = readbinstring(rec, 9, 36, 0);
  item.buy_price = rec[46];
  // Attack and spell numbers are stored one higher, so 0 becomes -1 for none and 5 becomes 4.
  item.battle_items_menu_attack = rec[47] - 1;
  item.battle_weapon_attack = rec[48] - 1;
  item.teach_spell = rec[50] - 1;
  // The sign picks the meaning: 3 is attack 2, -7 is text box 7, and 0 leaves both fields at their
  // defaults.
  if (rec[51] > 0) item.oob_attack = rec[51] - 1;
  else if (rec[51] < 0) item.text_box = -rec[51];
  item.wep_pic = rec[52];
  item.wep_pal = rec[53];
  std::copy_n(rec.begin() + 54, 12, item.stat_bonuses.sta.begin());
  // The equip bits lie in two places: four words from 66, the rest from 211.
  std::copy_n(rec.begin() + 66, 4, item.equip_bits.begin());
  std::copy_n(rec.begin() + 211, kItemEquipBitWords - 4, item.equip_bits.begin() + 4);
  for (int32_t& word : item.equip_bits) word &= 0xFFFF;
  item.consumed_by_use = rec[73] == 1;
  item.cannot_be_sold_or_dropped = rec[73] == 2;
  item.tags = {rec[74], rec[75], rec[76], rec[77]};
  // The handles are stored in reverse, with handle 1 ahead of handle 0.
  item.wep_handle[1] = XYPair{rec[78], rec[79]};
  item.wep_handle[0] = XYPair{rec[80], rec[81]};
  // With this bit set, each element takes two words from 82, so element 3 starts at word 88.
  // Otherwise just the first eight are derived from bits and later ones keep their defaults.
  if (getfixbit(19)) {
    for (int e = 0; e < max_elements; ++e)
      item.elemental_resist[size_t(e)] = record_real(rec, 82 + 2 * e);
  } else {
    for (int e = 0; e < 8; ++e) item.elemental_resist[size_t(e)] = item_resist_from_bits(rec, e);
  }
  item.stacksize = rec[210];
  for (int slot = 0; slot < kItemEquipSlots; ++slot)
    item.eqslots[size_t(slot)] = (rec[kSlotWord] >> slot) & 1;
}
