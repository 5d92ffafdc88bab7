// Searches and edits of fixed arrays, and small growable lists.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/debuglog.h"
#include "core/shared_misc.h"
#include "core/typetable.h"

namespace {

// Returns the first match as an index counted from lbound: with lbound 1, a match in items[2]
// gives 3. default_index comes back as it is, so a caller can tell a miss from a hit only if it
// lies outside the bounds.
template <class T, class Pred>
int find_index(const FixedArray<T>& array, Pred matches, int default_index) {
  for (size_t i = 0; i < array.items.size(); i++)
    if (matches(array.items[i])) return array.lbound + int(i);
  return default_index;
}

template <class T>
bool in_bounds(const FixedArray<T>& array, int index) {
  return index >= array.lbound && index <= array.ubound();
}

}  // namespace

int strarray_find(const FixedArray<std::string>& array, const std::string& text,
                  int default_index) {
  return find_index(array, [&](const std::string& s) { return s == text; }, default_index);
}

int int_array_find(const FixedArray<int32_t>& array, int32_t value, int default_index) {
  return find_index(array, [&](int32_t v) { return v == value; }, default_index);
}

int pair_find_caption(const FixedArray<IntCaptionPair>& pairs, const std::string& caption,
                      int default_index) {
  return find_index(pairs, [&](const IntCaptionPair& p) { return p.caption == caption; },
                    default_index);
}

int pair_find_value(const FixedArray<IntCaptionPair>& pairs, int32_t value, int default_index) {
  return find_index(pairs, [&](const IntCaptionPair& p) { return p.value == value; },
                    default_index);
}

void strarray_copy(const FixedArray<std::string>& source, FixedArray<std::string>& destination) {
  // The destination takes over the source's bounds and size along with its strings.
  destination.lbound = source.lbound;
  destination.items = source.items;
}

void strarray_delete_at(FixedArray<std::string>& array, int index) {
  if (!in_bounds(array, index)) return;
  // The array keeps its size: the string at index is swapped step by step to the last slot and
  // stays there. Deleting the first of a, b, c leaves b, c, a.
  for (int i = index; i < array.ubound(); i++) std::swap(array[i], array[i + 1]);
}

std::string safe_strarray_get(const FixedArray<std::string>& array, int index,
                              const std::string& what) {
  // A bad index yields a readable text instead of an error, so the caller cannot tell it from a
  // stored string by type; what "slot" and index 7 give "Invalid slot 7".
  if (!in_bounds(array, index)) return "Invalid " + what + " " + std::to_string(index);
  return array[index];
}

std::string safe_zstrarray_get(const FixedArray<const char*>& array, int index,
                               const std::string& what) {
  if (!in_bounds(array, index)) return "Invalid " + what + " " + std::to_string(index);
  const char* text = array[index];
  // A null entry within the bounds reads as an empty string, because a std::string must not be
  // built from null.
  return text ? text : "";
}

void flood_int_array(FixedArray<int32_t>& array, int end, int32_t value) {
  // -1 means up to the last element. Any other end below lbound writes nothing.
  if (end == -1) end = array.ubound();
  // An end past the upper bound would write outside the array.
  if (end > array.ubound()) end = array.ubound();
  for (int i = array.lbound; i <= end; i++) array[i] = value;
}

void new_string_vector(TypedArray* var) { array_new(var, 0, 2, &type_table_string); }

int32_t* grow_record_list(RecordList& list) {
  size_t fields = size_t(list.count + 1) * record_list_fields;
  // The result goes into its own variable because a failed realloc leaves the old block allocated;
  // list then still owns it, with its count unchanged. For an empty list with null records,
  // realloc acts as malloc.
  void* grown = std::realloc(list.records, fields * sizeof(int32_t));
  if (!grown) {
    debug("grow_record_list: out of memory");
    return nullptr;
  }
  list.records = static_cast<int32_t*>(grown);
  // realloc may have moved the block, so record pointers from earlier calls no longer hold. The
  // new record's place follows from the old count, which is why count goes up only afterwards.
  int32_t* record = list.records + size_t(list.count) * record_list_fields;
  std::memset(record, 0, record_list_fields * sizeof(int32_t));
  list.count++;
  return record;
}

void free_record_list(RecordList& list) {
  std::free(list.records);
  // Resetting both fields lets the list grow again from empty, and a second call merely frees
  // null, which does nothing.
  list.records = nullptr;
  list.count = 0;
}
