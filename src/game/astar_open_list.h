// The open list of an A* search: a binary heap ordered by cost sum, then
// tie-break, sifted exactly as array_heappush and array_heappop sift, so that
// tiles equal on both come out in the order those give. Internal to
// astar.cpp.
// Kept beside array_heappush/array_heappop for speed: bench_astar_open_list measures them 5 to 6 times slower.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace astar_detail {

// PackedKeys: an entry is one 64-bit word, cost sum, then tie-break, then
// the slot, each in as many bits as the search can need. Comparing the
// words with the slot bits of the right-hand side set orders by cost sum
// and tie-break alone, so one integer compare answers "a before or with b".
class PackedKeys {
 public:
  using Entry = uint64_t;
  // False when the three fields do not fit one word.
  bool fit(uint64_t most_sum, uint64_t most_tiebreak, uint64_t most_slot) {
    slot_bits_ = std::bit_width(most_slot);
    tiebreak_bits_ = std::bit_width(most_tiebreak);
    slot_mask_ = (uint64_t(1) << slot_bits_) - 1;
    tiebreak_mask_ = (uint64_t(1) << tiebreak_bits_) - 1;
    return slot_bits_ + tiebreak_bits_ + std::bit_width(most_sum) <= 64;
  }
  Entry make(uint32_t sum, uint32_t tiebreak, int32_t slot) const {
    return ((uint64_t(sum) << tiebreak_bits_ | tiebreak) << slot_bits_) | uint32_t(slot);
  }
  bool before_or_tied(Entry a, Entry b) const { return a <= (b | slot_mask_); }
  int32_t slot(Entry e) const { return int32_t(e & slot_mask_); }
  uint32_t tiebreak(Entry e) const { return uint32_t((e >> slot_bits_) & tiebreak_mask_); }

 private:
  int slot_bits_ = 0, tiebreak_bits_ = 0;
  uint64_t slot_mask_ = 0, tiebreak_mask_ = 0;
};

// WideKeys: cost sum and tie-break in one word, the slot beside it, for
// searches whose fields do not fit PackedKeys.
class WideKeys {
 public:
  struct Entry {
    uint64_t key;   // cost sum << 32 | tie-break
    int32_t slot;
  };
  Entry make(uint32_t sum, uint32_t tiebreak, int32_t slot) const {
    return Entry{uint64_t(sum) << 32 | tiebreak, slot};
  }
  bool before_or_tied(const Entry& a, const Entry& b) const { return a.key <= b.key; }
  int32_t slot(const Entry& e) const { return e.slot; }
  uint32_t tiebreak(const Entry& e) const { return uint32_t(e.key); }
};

template <class Keys>
class OpenList {
 public:
  using Entry = typename Keys::Entry;
  explicit OpenList(std::vector<Entry>& storage, const Keys& keys) : heap_(storage), keys_(keys) {
    heap_.clear();
  }
  bool empty() const { return heap_.empty(); }
  // The keys are copied into the loops: a store into the heap could
  // otherwise change a mask, as far as the compiler knows.
  [[gnu::always_inline]] void push(const Entry& value) {
    const Keys keys = keys_;
    size_t i = heap_.size();
    heap_.push_back(value);
    Entry* h = heap_.data();
    while (i > 0) {
      const size_t parent = (i - 1) >> 1;
      if (keys.before_or_tied(h[parent], value)) break;
      h[i] = h[parent];
      i = parent;
    }
    h[i] = value;
  }
  [[gnu::always_inline]] Entry pop() {
    const Keys keys = keys_;
    Entry* h = heap_.data();
    const Entry top = h[0];
    const size_t n = heap_.size() - 1;
    const Entry last = h[n];
    size_t i = 0;
    if (n > 1) {
      size_t child = 1;
      while (child < n) {
        // Ties go to the right child; computed without a branch, as the
        // choice is a coin toss to the processor.
        const size_t right = child + 1;
        const size_t k = child + size_t(right < n && keys.before_or_tied(h[right], h[child]));
        if (keys.before_or_tied(last, h[k])) break;
        h[i] = h[k];
        i = k;
        child = 2 * k + 1;
      }
    }
    if (n >= 1) h[i] = last;
    heap_.pop_back();
    return top;
  }

 private:
  std::vector<Entry>& heap_;
  const Keys keys_;
};

}  // namespace astar_detail
