// Typed dynamic arrays: a pointer to element 0 (null = not created) with a
// header in the same heap block just before it, holding the element type,
// the length (top bit: temporary) and the capacity.
//
// Operations that may move the block take the address of the variable that
// holds the array; the others take the array itself. Misuse is reported
// through debug_report_fmt and is mostly fatal.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/typetable.h"

using TypedArray = void*;

struct ArrayHeader {
  const TypeTable* type;
  uint32_t len;        // top bit: temporary
  int32_t allocated;   // capacity in elements
};
// malloc aligns the block for any type; element 0 must keep that alignment.
static_assert(sizeof(ArrayHeader) % alignof(std::max_align_t) == 0);

inline constexpr uint32_t array_temp_flag = 0x80000000u;

inline ArrayHeader* array_header(const void* array) {
  return reinterpret_cast<ArrayHeader*>(const_cast<char*>(static_cast<const char*>(array)) -
                                        sizeof(ArrayHeader));
}

// Storage. mem_alloc leaves the elements unconstructed; mem_resize applies the
// growth rule (grow to n + n/2 + 3; keep the block while n + 1 >= cap/4; else
// shrink to exactly n) and keeps the temporary flag.
void* mem_alloc(const TypeTable* type, int length, int capacity);
void* mem_resize(void* array, int new_length);

// Creation and release.
void array_new(TypedArray* var, int length, int reserve, const TypeTable* type);
void array_free(TypedArray* var);

// Queries.
int array_length(const void* array);
const TypeTable* array_type(const void* array);
void* array_end(void* array);
void* array_index(void* array, int index);   // null (and a bug report) out of range
bool array_is_temp(const void* array);
int array_find(const void* array, const void* value);
bool array_equal(const void* array_a, const void* array_b);
// Takes the addresses of two array variables: the form in which a TypeTable
// compares elements that are themselves arrays. Non-zero when unequal.
int array_inequal(const void* var_a, const void* var_b);

// Changing length.
void array_resize(TypedArray* var, int length);
void* array_expand(TypedArray* var, int count);   // the first new element
void array_shrink(TypedArray* var, int count);
void* array_append(TypedArray* var, const void* value);
void* array_insert(TypedArray* var, int position, const void* value);
void* array_delete_slice(TypedArray* var, int from, int to);
int array_remove(TypedArray* var, const void* value);

// Whole arrays. A source marked temporary is taken over (and its variable
// set to null) instead of copied.
void array_assign(TypedArray* dest_var, TypedArray* src_var);
void array_assign_d(TypedArray* dest_var, TypedArray* src_var);
void* array_extend(TypedArray* dest_var, TypedArray* src_var);
void* array_extend_d(TypedArray* dest_var, TypedArray* src_var);
void* array_reverse(TypedArray* var);
void* array_sort(void* array, FnCompare compare);   // compare null: the type's
void array_temp(void* array);

// Binary heap with its smallest element (by compare, else the type's) at 0.
int array_heappush(TypedArray* var, const void* value, FnCompare compare);
void array_heappop(TypedArray* var, FnCompare compare);   // destroys element 0
