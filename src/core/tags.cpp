#include "core/tags.h"


#include "core/bitarray.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"

namespace {

// Picks the bit array a tag number addresses: the tag bits for |tag| <= T,
// else the one-time bits with the number reduced by T + 1 toward zero.
struct TagTarget {
  std::vector<int32_t>* bits;
  int tag;
};

TagTarget target_of(int tag) {
  const int64_t cap = max_stat_cap();
  const int64_t t = tag;
  if ((t < 0 ? -t : t) <= cap) return TagTarget{&tag_bits, tag};
  return TagTarget{&onetime_bits, int(t > 0 ? t - (cap + 1) : t + (cap + 1))};
}

}  // namespace

int tag_check_bits(std::span<const int32_t> bits, int tag, int default_value) {
  if (tag == 0) return default_value ? -1 : 0;
  if (tag == 1) return 0;
  if (tag == -1) return -1;
  const int64_t n = tag < 0 ? -int64_t(tag) : int64_t(tag);
  if (n >= 16 * int64_t(bits.size())) return default_value ? -1 : 0;
  const bool on = readbit(bits, 0, int(n)) != 0;
  return (on == (tag > 0)) ? -1 : 0;
}

int tag_is_set(int tag, int default_value) {
  const TagTarget target = target_of(tag);
  return tag_check_bits(*target.bits, target.tag, default_value);
}

int tag_is_on(int tag) { return tag_is_set(tag, 0); }

void set_tag_in_bits(std::span<int32_t> bits, int tag, int value) {
  if (tag >= -1 && tag <= 1) return;
  const int64_t n = tag < 0 ? -int64_t(tag) : int64_t(tag);
  if (n > INT32_MAX) return;  // -2^31 has no flag number
  const int on = value == tag_by_sign ? (tag > 0) : (value != 0);
  setbit(bits, 0, int(n), on);
}

void set_tag(int tag, int value) {
  const TagTarget target = target_of(tag);
  set_tag_in_bits(*target.bits, target.tag, value);
}
