// Typed arrays: whole-array operations (assign, extend, reverse), sorting and
// the binary heap.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "core/typedarray.h"
#include "core/typedarray_internal.h"

using namespace typedarray_internal;

namespace {

// Whole-array work on typed arrays: assigning, extending, reversing, sorting and keeping a binary
// heap. The operations share one ownership rule: an element is either copied, so both arrays keep
// their own, or moved, which leaves its old slot unconstructed. Once a block's elements have all
// been moved out, only its memory is released, with no destructors run. Operations that can change
// the block store the new address back through the caller's variable, so element pointers taken
// earlier may go stale.
void free_block_only(void* array) { std::free(array_header(array)); }

// Takes src's block over: the consuming form of assignment.
void take_over(TypedArray* dest_var, TypedArray* src_var) {
  *dest_var = *src_var;
  // The block now belongs to a named variable. With the flag left on, the next assign or extend
  // from that variable would empty it.
  clear_temp(*dest_var);
  *src_var = nullptr;
}

// dest's block with room for `extra` more elements (it may have moved);
// null, and dest as it was, when there is no memory for it.
void* grow_by(TypedArray* dest_var, int extra) {
  void* grown = mem_resize(*dest_var, length_of(*dest_var) + extra);
  if (grown) *dest_var = grown;
  return grown;
}

}  // namespace

// The old contents of dest go before the source is looked at, so a null source still costs dest
// its elements. Only a source marked temporary loses its block; otherwise dest gets its own copy,
// with capacity equal to the length.
void array_assign(TypedArray* dest_var, TypedArray* src_var) {
  // Freeing dest first would free the source too.
  if (dest_var == src_var && *src_var) {
    clear_temp(*src_var);
    return;
  }
  array_free(dest_var);
  void* src = *src_var;
  if (!src) {
    debug_report_fmt(errBug, nullptr, 0, "array_assign: NULL src");
    return;
  }
  if (array_is_temp(src)) {
    take_over(dest_var, src_var);
    return;
  }
  const TypeTable* type = type_of(src);
  const int length = length_of(src);
  void* copy = mem_alloc(type, length, length);
  if (!copy) return;
  for (int i = 0; i < length; ++i) copy_element(type, element_at(copy, i), element_at(src, i));
  *dest_var = copy;
}

// The source need not be marked temporary here: its block changes hands either way and its
// variable ends up null. No element is copied, moved or constructed.
void array_assign_d(TypedArray* dest_var, TypedArray* src_var) {
  if (dest_var == src_var && *src_var) {
    clear_temp(*src_var);
    return;
  }
  array_free(dest_var);
  if (!*src_var) {
    debug_report_fmt(errBug, nullptr, 0, "array_assign: NULL src");
    return;
  }
  take_over(dest_var, src_var);
}

void* array_extend(TypedArray* dest_var, TypedArray* src_var) {
  void* src = *src_var;
  if (!src) return *dest_var;
  if (!*dest_var) {
    ARRAY_FATAL("array_extend: array uninitialised");
    return nullptr;
  }
  // From here on the source's elements are moved, not copied, and its variable becomes null.
  if (array_is_temp(src)) return array_extend_d(dest_var, src_var);
  void* dest = *dest_var;
  const TypeTable* type = type_of(dest);
  // Elements are copied with dest's type; one of another size would be
  // read past its end.
  if (type->element_len != element_len_of(src)) {
    ARRAY_FATAL("array_extend: these arrays have different types! %s and %s", type->name,
                type_of(src)->name);
    return dest;
  }
  const int dest_length = length_of(dest);
  // Both lengths are read before the block grows, so extending an array by itself copies just the
  // original elements: [1, 2] becomes [1, 2, 1, 2].
  const int src_length = length_of(src);
  void* grown = grow_by(dest_var, src_length);
  if (!grown) return nullptr;
  // Extending an array by itself: its elements moved with the block.
  if (src == dest) src = grown;
  for (int i = 0; i < src_length; ++i)
    copy_element(type, element_at(grown, dest_length + i), element_at(src, i));
  return grown;
}

void* array_extend_d(TypedArray* dest_var, TypedArray* src_var) {
  void* dest = *dest_var;
  if (!dest) {
    ARRAY_FATAL("array_extend_d: dest array not initialised");
    return nullptr;
  }
  void* src = *src_var;
  if (!src) return dest;
  if (src == dest) {
    ARRAY_FATAL("array_extend_d: trying to destructively extend array onto itself!");
    return dest;
  }
  const TypeTable* type = type_of(dest);
  // The descriptors themselves must be the same, not merely the element sizes, because dest's type
  // will move these elements and later destroy them.
  if (type != type_of(src)) {
    ARRAY_FATAL("array_extend_d: these arrays have different types! %s and %s", type->name,
                type_of(src)->name);
    return dest;
  }
  const int dest_length = length_of(dest);
  const int src_length = length_of(src);
  void* grown = grow_by(dest_var, src_length);
  if (!grown) return nullptr;
  move_elements(type, element_at(grown, dest_length), src, src_length);
  free_block_only(src);
  *src_var = nullptr;
  return grown;
}

// Builds the result in a new block, so element 0 of the old one lands at length - 1. If the
// allocation fails, the array is untouched and null is returned.
void* array_reverse(TypedArray* var) {
  void* array = *var;
  if (!array) {
    ARRAY_FATAL("array_reverse: array uninitialised");
    return nullptr;
  }
  const TypeTable* type = type_of(array);
  const int length = length_of(array);
  void* reversed = mem_alloc(type, length, length);
  if (!reversed) return nullptr;
  for (int i = 0; i < length; ++i)
    move_elements(type, element_at(reversed, i), element_at(array, length - 1 - i), 1);
  free_block_only(array);
  *var = reversed;
  return reversed;
}

void* array_sort(void* array, FnCompare compare) {
  if (!array) {
    ARRAY_FATAL("array_sort: array uninitialised");
    return nullptr;
  }
  const TypeTable* type = type_of(array);
  if (!compare) compare = type->comp;
  if (!compare) {
    ARRAY_FATAL("array_sort: no comparison function for %s", type->name);
    return array;
  }
  const int length = length_of(array);
  // Bitwise types go to qsort, which promises no order among equal elements; the branch below
  // keeps equal elements in their original order.
  if (!type->relocate) {
    std::qsort(array, static_cast<size_t>(length), type->element_len, compare);
    return array;
  }
  // qsort would swap these elements bitwise: sort their positions instead,
  // then walk each cycle of the permutation through one element held aside.
  std::vector<int> order(static_cast<size_t>(length));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(element_at(array, a), element_at(array, b)) < 0;
  });
  std::vector<bool> placed(static_cast<size_t>(length), false);
  // Rounds up to whole aligned units: with 32-byte units, a 40-byte element takes 2.
  const size_t cells = (type->element_len + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  std::unique_ptr<std::max_align_t[]> held(new std::max_align_t[cells]);
  // order[i] is the old position of the element that belongs at i. For [c, a, b] it is 1, 2, 0: c
  // is held aside, a moves to 0, b to 1, and c fills the last hole at 2.
  for (int start = 0; start < length; ++start) {
    if (placed[start] || order[start] == start) continue;
    move_elements(type, held.get(), element_at(array, start), 1);
    int hole = start;
    while (order[hole] != start) {
      move_elements(type, element_at(array, hole), element_at(array, order[hole]), 1);
      placed[hole] = true;
      hole = order[hole];
    }
    move_elements(type, element_at(array, hole), held.get(), 1);
    placed[hole] = true;
  }
  return array;
}

// Returns the index where the value settles, or -1 on failure. Pushing 1 onto [2, 5, 4] opens slot
// 3, moves 5 from 1 to 3 and 2 from 0 to 1, then puts 1 at index 0.
int array_heappush(TypedArray* var, const void* value, FnCompare compare) {
  if (!var || !*var) {
    ARRAY_FATAL("array_heappush: array uninitialised");
    return -1;
  }
  const TypeTable* type = type_of(*var);
  if (!compare) compare = type->comp;
  if (!compare) {
    ARRAY_FATAL("array_heappush: no comparison function defined for %s", type->name);
    return -1;
  }
  // The sift moves elements before the value is copied in.
  std::unique_ptr<AsideElement> aside;
  // A value inside this array could be moved by the resize or the sift, leaving the pointer stale.
  if (points_into(*var, value)) {
    aside = std::make_unique<AsideElement>(type, value);
    value = aside->get();
  }
  int i = length_of(*var);
  void* array = mem_resize(*var, i + 1);
  if (!array) return -1;
  *var = array;
  while (i > 0) {
    const int parent = (i - 1) >> 1;
    if (compare(element_at(array, parent), value) <= 0) break;
    move_elements(type, element_at(array, i), element_at(array, parent), 1);
    i = parent;
  }
  if (aside)
    aside->move_to(element_at(array, i));
  else
    copy_element(type, element_at(array, i), value);
  return i;
}

void array_heappop(TypedArray* var, FnCompare compare) {
  if (!var) {
    ARRAY_FATAL("array_heappop: array uninitialised");
    return;
  }
  if (!*var || length_of(*var) == 0) {
    ARRAY_FATAL("array_heappop: pop from empty queue");
    return;
  }
  void* array = *var;
  const TypeTable* type = type_of(array);
  if (!compare) compare = type->comp;
  if (!compare) {
    ARRAY_FATAL("array_heappop: no comparison function defined for %s", type->name);
    return;
  }
  // Slot 0 becomes a hole that sinks towards the leaves until the last element fits in it. Popping
  // [1, 3, 2, 7] moves 2 up to 0 and puts 7 in slot 2, giving [2, 3, 7].
  destroy_range(type, element_at(array, 0), 1);
  const int n = length_of(array) - 1;
  char* last = element_at(array, n);
  int i = 0;
  if (n > 1) {
    int child = 1;
    while (child < n) {
      int k = child;
      const int right = 2 * i + 2;
      if (right < n && compare(element_at(array, right), element_at(array, child)) <= 0) k = right;
      if (compare(last, element_at(array, k)) <= 0) break;
      move_elements(type, element_at(array, i), element_at(array, k), 1);
      i = k;
      child = 2 * k + 1;
    }
  }
  // With n at 0 the destroyed element was also the last, so there is nothing to move. Otherwise
  // the move leaves slot n unconstructed, ready to be dropped by the resize.
  if (n >= 1) move_elements(type, element_at(array, i), last, 1);
  array = mem_resize(array, n);
  if (array) *var = array;
}
