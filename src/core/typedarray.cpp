// Typed arrays: storage, creation, queries and length changes. Whole-array
// operations, sorting and the heap are in typedarray_whole.cpp.
#include "core/typedarray.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/typedarray_internal.h"

using namespace typedarray_internal;

namespace {

// Keeps each growable array in one allocated block, with a header for type, length and capacity
// directly in front of the elements; a TypedArray points at the first element. Elements are built,
// copied, moved and destroyed through the type table's functions, or bytewise where it has none.
// Length changes go through mem_resize, which may move the block, so the operations take the
// address of the array variable and store the new pointer back, and older element pointers become
// invalid. It neither constructs nor destroys elements: its callers destroy before shrinking and
// fill new slots after growing.
void* allocate_block(const TypeTable* type, int length, int64_t capacity) {
  if (capacity < length || length < 0) {
    debug_report_fmt(errFatalError, nullptr, 0, "mem_alloc: alloc == %lld < len == %d",
                     static_cast<long long>(capacity), length);
    return nullptr;
  }
  // Worked out in 64 bits, so the limit is tested on the real size before anything is narrowed.
  const int64_t bytes = capacity * type->element_len + int64_t{sizeof(ArrayHeader)};
  if (bytes > INT32_MAX) {
    debug_report_fmt(errFatalError, nullptr, 0, "mem_alloc: overflow; vector alloc=%lld",
                     static_cast<long long>(capacity));
    return nullptr;
  }
  auto* header = static_cast<ArrayHeader*>(std::malloc(static_cast<size_t>(bytes)));
  if (!header) {
    debug_report_fmt(errFatalError, nullptr, 0, "mem_alloc: out of memory");
    return nullptr;
  }
  header->type = type;
  header->len = static_cast<uint32_t>(length);
  header->allocated = static_cast<int32_t>(capacity);
  return header + 1;
}

}  // namespace

namespace typedarray_internal {

void construct_range(const TypeTable* type, char* first, int count) {
  if (count <= 0) return;
  // Types without a constructor start as zero bytes.
  if (!type->ctor) {
    std::memset(first, 0, static_cast<size_t>(count) * type->element_len);
    return;
  }
  for (int i = 0; i < count; ++i) type->ctor(first + static_cast<size_t>(i) * type->element_len);
}

void destroy_range(const TypeTable* type, char* first, int count) {
  if (!type->dtor) return;
  for (int i = count - 1; i >= 0; --i) type->dtor(first + static_cast<size_t>(i) * type->element_len);
}

// The source slots count as raw memory afterwards and must not be destroyed. array_insert and
// array_delete_slice pass overlapping ranges, so a relocate function has to cope with overlap in
// both directions.
void move_elements(const TypeTable* type, void* dest, void* src, int count) {
  if (count <= 0 || dest == src) return;
  if (type->relocate)
    type->relocate(dest, src, count);
  else
    std::memmove(dest, src, static_cast<size_t>(count) * type->element_len);
}

// dest must be raw memory: an element already living there would be overwritten without its
// destructor running.
void copy_element(const TypeTable* type, void* dest, const void* src) {
  if (type->copyctor)
    type->copyctor(dest, src);
  else
    std::memcpy(dest, src, type->element_len);
}

bool points_into(const void* array, const void* value) {
  if (!array || !value) return false;
  // Compared as integers, because ordering pointers into unrelated objects is not defined. The
  // range ends at the length, not at the capacity.
  const auto base = reinterpret_cast<uintptr_t>(array);
  const auto end = base + static_cast<uintptr_t>(length_of(array)) * element_len_of(array);
  const auto at = reinterpret_cast<uintptr_t>(value);
  return at >= base && at < end;
}

AsideElement::AsideElement(const TypeTable* type, const void* value) : type_(type) {
  // Rounded up to whole cells so the storage is aligned for ordinary types: with 16-byte cells, a
  // 20-byte element takes two.
  const size_t cells = (type->element_len + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  storage_.reset(new std::max_align_t[cells]);
  copy_element(type, storage_.get(), value);
}

AsideElement::~AsideElement() {
  // After move_to the element lives in the array, so destroying it here would end it twice.
  if (storage_ && !moved_out_ && type_->dtor) type_->dtor(storage_.get());
}

void AsideElement::move_to(void* dest) {
  move_elements(type_, dest, storage_.get(), 1);
  moved_out_ = true;
}

}  // namespace typedarray_internal

// The elements are left unconstructed.
void* mem_alloc(const TypeTable* type, int length, int capacity) {
  return allocate_block(type, length, capacity);
}

// On failure this returns null and the old block stays valid with its old length, so callers store
// the result only after testing it. Elements cut off must already be destroyed, and added ones are
// raw memory.
void* mem_resize(void* array, int new_length) {
  ArrayHeader* header = array_header(array);
  const int64_t cap = header->allocated;
  const int64_t n = new_length;
  int64_t new_cap;
  // Growth leaves spare room, so repeated appends seldom reallocate: reaching length 10 with
  // capacity 9 allocates 10 + 5 + 3 = 18.
  if (cap < n)
    new_cap = n + n / 2 + 3;
  else if (n + 1 >= cap / 4) {
    set_length(array, new_length);
    return array;
  } else
    new_cap = n;

  const TypeTable* type = header->type;
  const int64_t bytes = new_cap * type->element_len + int64_t{sizeof(ArrayHeader)};
  if (bytes > INT32_MAX) {
    debug_report_fmt(errFatalError, nullptr, 0, "mem_resize: overflow; vector len=%d", new_length);
    return nullptr;
  }
  ArrayHeader* moved;
  if (!type->relocate) {
    moved = static_cast<ArrayHeader*>(std::realloc(header, static_cast<size_t>(bytes)));
  } else {
    // realloc would move these elements bitwise; move them one by one.
    moved = static_cast<ArrayHeader*>(std::malloc(static_cast<size_t>(bytes)));
    if (moved) {
      *moved = *header;
      // When shrinking, only the elements that remain are moved; the rest have been destroyed by
      // the caller.
      const int keep = static_cast<int>(std::min<int64_t>(length_of(array), n));
      type->relocate(moved + 1, array, keep);
      std::free(header);
    }
  }
  if (!moved) {
    debug_report_fmt(errFatalError, nullptr, 0, "out of memory");
    return nullptr;
  }
  moved->allocated = static_cast<int32_t>(new_cap);
  set_length(moved + 1, new_length);
  return moved + 1;
}

// *var must be null or a valid array, because any array it holds is freed.
void array_new(TypedArray* var, int length, int reserve, const TypeTable* type) {
  if (length < 0) {
    ARRAY_FATAL("array_new: invalid length %d", length);
    return;
  }
  if (reserve < 0) {
    ARRAY_FATAL("array_new: invalid reserve %d", reserve);
    return;
  }
  if (!type || type->element_len == 0) {
    ARRAY_FATAL("array_new: invalid element_len %d", 0);
    return;
  }
  // Done after the argument checks, so a refused call leaves the old array alone; if the
  // allocation then fails, *var is null.
  array_free(var);
  void* array = allocate_block(type, length, int64_t{length} + reserve);
  if (!array) return;
  construct_range(type, static_cast<char*>(array), length);
  *var = array;
}

// Clearing the variable makes a second call do nothing.
void array_free(TypedArray* var) {
  if (!*var) return;
  void* array = *var;
  destroy_range(type_of(array), static_cast<char*>(array), length_of(array));
  std::free(array_header(array));
  *var = nullptr;
}

// A null array counts as length 0 here without a report, unlike in array_index or array_resize.
int array_length(const void* array) { return array ? length_of(array) : 0; }

const TypeTable* array_type(const void* array) { return array ? type_of(array) : nullptr; }

// Points one past the last element, and is invalid once a length change moves the block.
void* array_end(void* array) { return array ? element_at(array, length_of(array)) : nullptr; }

void* array_index(void* array, int index) {
  if (!array) {
    ARRAY_FATAL("array_index: array uninitialised");
    return nullptr;
  }
  const int length = length_of(array);
  // The unsigned comparison catches negative indexes in the same test, since -1 becomes
  // 4294967295.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(length)) {
    debug_report_fmt(errShowBug, nullptr, 0,
                     "array_index: out of bounds array access, index %d in length %d array of %s",
                     index, length, type_of(array)->name);
    return nullptr;
  }
  return element_at(array, index);
}

bool array_is_temp(const void* array) {
  if (!array) {
    ARRAY_FATAL("array_is_temp: array uninitialised");
    return false;
  }
  return (array_header(array)->len & array_temp_flag) != 0;
}

void array_temp(void* array) {
  if (!array) {
    ARRAY_FATAL("array_temp: array uninitialised");
    return;
  }
  // The flag shares the header's length field, so code that wants the length must not read that
  // field directly.
  array_header(array)->len |= array_temp_flag;
}

void array_resize(TypedArray* var, int length) {
  if (!*var) {
    ARRAY_FATAL("array_resize: array uninitialised");
    return;
  }
  if (length < 0) {
    ARRAY_FATAL("array_resize: invalid length %d", length);
    return;
  }
  void* array = *var;
  const TypeTable* type = type_of(array);
  const int old_length = length_of(array);
  // The tail is destroyed while it is still in the block; mem_resize would drop it without running
  // destructors.
  if (length < old_length) destroy_range(type, element_at(array, length), old_length - length);
  array = mem_resize(array, length);
  if (!array) return;
  *var = array;
  // Constructed last, when the block is at its final address.
  if (length > old_length) construct_range(type, element_at(array, old_length), length - old_length);
}

void* array_expand(TypedArray* var, int count) {
  if (count < 0) {
    ARRAY_FATAL("array_expand: invalid amount %d. Use array_shrink instead", count);
    return nullptr;
  }
  const int old_length = array_length(*var);
  array_resize(var, old_length + count);
  // The first of the new elements; with count 0 this is one past the end.
  return *var ? element_at(*var, old_length) : nullptr;
}

// Shrinking by more than the length gives a negative length, which array_resize reports and
// refuses.
void array_shrink(TypedArray* var, int count) { array_resize(var, array_length(*var) - count); }

// Returns the array, not the new element.
void* array_append(TypedArray* var, const void* value) {
  if (!*var) {
    ARRAY_FATAL("array_append: array uninitialised");
    return nullptr;
  }
  void* array = *var;
  const int length = length_of(array);
  // A value inside this array moves with the block.
  const bool inside = points_into(array, value);
  // Kept as a byte offset, because the old address may be gone after the resize.
  const ptrdiff_t offset = inside ? static_cast<const char*>(value) - static_cast<char*>(array) : 0;
  array = mem_resize(array, length + 1);
  if (!array) return nullptr;
  *var = array;
  const void* source = inside ? static_cast<const char*>(array) + offset : value;
  copy_element(type_of(array), element_at(array, length), source);
  return array;
}

void* array_insert(TypedArray* var, int position, const void* value) {
  if (!*var) {
    ARRAY_FATAL("array_insert: array uninitialised");
    return nullptr;
  }
  void* array = *var;
  const int length = length_of(array);
  // A negative position would write before element 0: treat it as beyond.
  if (static_cast<uint32_t>(position) > static_cast<uint32_t>(length)) {
    debug_report_fmt(errShowBug, nullptr, 0,
                     "array_insert: tried to insert at position %d of array of length %d",
                     position, length);
    return array;
  }
  const TypeTable* type = type_of(array);
  // The tail is about to move over the value; copy it aside first.
  std::unique_ptr<AsideElement> aside;
  // Made before mem_resize, which may already free the memory the value lies in.
  if (points_into(array, value)) aside = std::make_unique<AsideElement>(type, value);
  array = mem_resize(array, length + 1);
  if (!array) return nullptr;
  *var = array;
  // Opens the gap: inserting at 1 in an array of 4 moves elements 1 to 3 up to 2 to 4. Slot 1 is
  // then raw memory, so the new element goes in without destroying anything.
  move_elements(type, element_at(array, position + 1), element_at(array, position),
                length - position);
  if (aside)
    aside->move_to(element_at(array, position));
  else
    copy_element(type, element_at(array, position), value);
  return array;
}

void* array_delete_slice(TypedArray* var, int from, int to) {
  if (!*var) {
    ARRAY_FATAL("array_delete_slice: array uninitialised");
    return nullptr;
  }
  void* array = *var;
  const int length = length_of(array);
  if (from < 0 || to < 0 || to > length || to < from) {
    debug_report_fmt(errShowBug, nullptr, 0,
                     "array_delete_slice: invalid slice [%d, %d) of array of length %d", from, to,
                     length);
    return array;
  }
  if (from == to) return array;
  const TypeTable* type = type_of(array);
  // The order matters: destroy the slice, close the gap, then shrink, since shrinking first could
  // cut off the tail. Deleting [1, 3) of 5 elements destroys 1 and 2, moves 3 and 4 down to 1 and
  // 2, and resizes to 3.
  destroy_range(type, element_at(array, from), to - from);
  move_elements(type, element_at(array, from), element_at(array, to), length - to);
  array = mem_resize(array, length - (to - from));
  if (!array) return nullptr;
  *var = array;
  return array;
}

int array_find(const void* array, const void* value) {
  if (!array) {
    ARRAY_FATAL("array_find: array uninitialised");
    return -1;
  }
  const TypeTable* type = type_of(array);
  // Only a zero result is tested, so an ordering function serves as well as an inequality
  // function.
  FnInequal differs = type->inequal ? type->inequal : type->comp;
  if (!differs) {
    ARRAY_FATAL("array_find: no comparison function for %s", type->name);
    return -1;
  }
  const int length = length_of(array);
  for (int i = 0; i < length; ++i)
    if (differs(element_at(const_cast<void*>(array), i), value) == 0) return i;
  return -1;
}

// Removes just the first match and returns the index it had, or -1 when there was none.
int array_remove(TypedArray* var, const void* value) {
  const int index = array_find(*var, value);
  if (index >= 0) array_delete_slice(var, index, index + 1);
  return index;
}

bool array_equal(const void* array_a, const void* array_b) {
  if (!array_a || !array_b) {
    ARRAY_FATAL("array_equal: array uninitialised");
    return false;
  }
  const TypeTable* type = type_of(array_a);
  const int length = length_of(array_a);
  // Types are compared by the address of their tables, so two separate tables with the same
  // content count as different.
  if (type != type_of(array_b) || length != length_of(array_b)) return false;
  FnInequal differs = type->inequal ? type->inequal : type->comp;
  // Without a comparison function the raw bytes decide, padding included, whereas array_find
  // reports an error in that case.
  if (!differs)
    return std::memcmp(array_a, array_b, static_cast<size_t>(length) * type->element_len) == 0;
  for (int i = 0; i < length; ++i) {
    if (differs(element_at(const_cast<void*>(array_a), i),
                element_at(const_cast<void*>(array_b), i)) != 0)
      return false;
  }
  return true;
}

// Takes the addresses of two array variables and returns 0 for equal, the form in which array_find
// calls an element comparison, so it can serve arrays whose elements are arrays. A null array is
// reported and counts as different.
int array_inequal(const void* var_a, const void* var_b) {
  return array_equal(*static_cast<const TypedArray*>(var_a),
                     *static_cast<const TypedArray*>(var_b))
             ? 0
             : 1;
}
