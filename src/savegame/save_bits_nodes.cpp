// The "tags" and "onetime" children of the save document: bit sets packed
// two bytes to a word of 16 bits.
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"

namespace {

// Converts the tag and one-time bit sets to and from nodes made of a "count" and a packed "data"
// array. Writers pack bit b into word b / 16 at position b % 16; readers cap the count at what the
// game supports, unpack, and set each bit individually. Both directions share bit_of, which gives
// 0 beyond the end of the words.
constexpr int kOnetimeCount = 16000;

bool bit_of(const std::vector<int32_t>& words, int bit) {
  const size_t w = size_t(bit / 16);
  return w < words.size() && (words[w] >> (bit % 16) & 1);
}

void write_bits(Reload::Node* parent, const char* name, const std::vector<int32_t>& bits,
                int count) {
  Reload::Node* node = Reload::SetChildNode(parent, name);
  Reload::SetChildInteger(node, "count", count);
  // Rounds up so that a partial last word is kept: 1001 bits need 63 words.
  const int words = (count + 15) / 16;
  std::vector<int32_t> packed(size_t(words), 0);
  for (int b = 0; b < count; ++b)
    if (bit_of(bits, b)) packed[size_t(b / 16)] |= 1 << (b % 16);
  Reload::Ext::SaveBitArray(Reload::SetChildNode(node, "data"), packed.data(), words);
}

// Bits 0 to count - 1 of the node's "data", zeros where it is short or not
// a string.
std::vector<int32_t> read_bits(Reload::Node* node, int count) {
  std::vector<int32_t> words(size_t(count / 16 + 1), 0);
  Reload::Ext::LoadBitArray(Reload::GetChildByName(node, "data"), words.data(), count / 16);
  return words;
}

}  // namespace

void gamestate_tags_to_reload(Reload::Node* parent) {
  write_bits(parent, "tags", tag_bits, max_stat_cap() + 1);
}

void gamestate_onetime_to_reload(Reload::Node* parent) {
  write_bits(parent, "onetime", onetime_bits, kOnetimeCount);
}

void gamestate_tags_from_reload(Reload::Node* node) {
  const int limit = max_stat_cap() + 1;
  int64_t count = Reload::GetChildInteger(node, "count");
  // The cap is applied while the count is still 64-bit, so the later conversion to int cannot cut
  // off a huge value.
  if (count > limit) {
    rsav_slot_error("too many saved tags " + std::to_string(limit) + " < " + std::to_string(count));
    count = limit;
  }
  // A count of 0 or less leaves the current tags as they are, rather than clearing them.
  if (count <= 0) return;
  const std::vector<int32_t> words = read_bits(node, int(count));
  // Tags from 0 to count - 1 are cleared as well as set; those from count upward are not touched.
  for (int tag = 0; tag < count; ++tag) set_tag(tag, bit_of(words, tag) ? 1 : 0);
}

void gamestate_onetime_from_reload(Reload::Node* node) {
  int64_t count = Reload::GetChildInteger(node, "count");
  if (count > kOnetimeCount) {
    rsav_slot_error("too many saved onetime tags " + std::to_string(count) + " > " +
                    std::to_string(kOnetimeCount));
    count = kOnetimeCount;
  }
  if (count <= 0) return;
  const std::vector<int32_t> words = read_bits(node, int(count));
  for (int bit = 0; bit < count; ++bit)
    set_tag_in_bits(onetime_bits, bit, bit_of(words, bit) ? 1 : 0);
}
