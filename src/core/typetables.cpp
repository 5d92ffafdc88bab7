// The core's type tables: numbers, pointers and plain records. The text
// types are in typetable_strings.cpp.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/array_convert.h"
#include "core/hashtable.h"
#include "core/needs_gfx.h"
#include "core/typedarray.h"
#include "core/typetable.h"
#include "core/xypair.h"

namespace {

// The heap copy of every type without strings: the element's bytes, pointer
// types included (no reference taken, no array copied).
template <size_t Length> void* copy_bytes(const void* element) {
  // The cell comes from malloc, so it has to go back through free_cell, which stands beside this
  // function in every table here. When malloc fails the result is null and nothing is copied.
  void* cell = std::malloc(Length);
  if (cell) std::memcpy(cell, element, Length);
  return cell;
}
void free_cell(void* cell) { std::free(cell); }

template <size_t Length> void copy_fields(void* dest, const void* src) {
  std::memcpy(dest, src, Length);
}
// Zero means identical bytes, padding included. The sign follows the first differing byte, so this
// is an order but not a numeric one: on a little-endian machine 256 (00 01 00 00) comes before 1
// (01 00 00 00).
template <size_t Length> int compare_bytes(const void* a, const void* b) {
  return std::memcmp(a, b, Length);
}

int compare_integer(const void* a, const void* b) {
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  // Two comparisons instead of x - y, which would overflow for pairs such as -2147483648 and 1.
  return x < y ? -1 : x > y ? 1 : 0;
}
std::string integer_tostr(const void* element) {
  return std::to_string(*static_cast<const int32_t*>(element));
}

// Exact, unlike double_inequal: 0.1 + 0.2 against 0.3 gives 1 here, while double_inequal finds a
// difference near 5.6e-17 and calls them equal.
int compare_double(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
// Equal within a relative tolerance of 1e-15 (absolute below magnitude 1).
int double_inequal(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  const double larger = std::fmax(std::fabs(x), std::fabs(y));
  const double tolerance = larger >= 1.0 ? 1e-15 * larger : 1e-15;
  // A NaN on either side makes this comparison false, so NaN is unequal even to itself.
  return std::fabs(x - y) <= tolerance ? 0 : 1;
}
std::string double_tostr(const void* element) {
  char text[40];
  // Sixteen significant digits hide the last binary rounding: 0.1 + 0.2 gives "0.3", where
  // seventeen would show 0.30000000000000004.
  std::snprintf(text, sizeof text, "%.16g", *static_cast<const double*>(element));
  std::string result = text;
  if (!result.empty() && result.back() == '.') result.pop_back();
  return result;
}

int compare_any_ptr(const void* a, const void* b) {
  // Compared as integers because < on pointers into unrelated objects has no specified result.
  const auto x = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(a));
  const auto y = reinterpret_cast<uintptr_t>(*static_cast<void* const*>(b));
  return x < y ? -1 : x > y ? 1 : 0;
}
std::string any_ptr_tostr(const void* element) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIXPTR,
                reinterpret_cast<uintptr_t>(*static_cast<void* const*>(element)));
  return text;
}

// "integer ptr": each element owns an integer array.
void integer_ptr_ctor(void* element) {
  // The storage is raw, so the handle is cleared first and array_new never meets leftover bytes.
  auto* var = static_cast<TypedArray*>(element);
  *var = nullptr;
  array_new(var, 0, 0, &type_table_integer);
}
void integer_ptr_copyctor(void* dest, const void* src) {
  auto* dest_var = static_cast<TypedArray*>(dest);
  *dest_var = nullptr;   // raw storage: nothing to free
  // A temporary source is taken over, as assignment does.
  array_assign(dest_var, const_cast<TypedArray*>(static_cast<const TypedArray*>(src)));
}
void integer_ptr_dtor(void* element) { array_free(static_cast<TypedArray*>(element)); }

constexpr size_t ptr_len = sizeof(void*);

// "Frame ptr": each element holds one counted reference.
void frame_ptr_copyctor(void* dest, const void* src) {
  *static_cast<Frame**>(dest) = frame_reference(*static_cast<Frame* const*>(src));
}
// Gives back the reference frame_ptr_copyctor took, so each constructed element needs exactly one
// call.
void frame_ptr_dtor(void* element) { frame_unload(static_cast<Frame**>(element)); }

// A plain pointer to a record the container does not own.
constexpr TypeTable plain_pointer_table(const char* name) {
  return TypeTable{
      .element_len = ptr_len,
      .copyctor = &copy_fields<ptr_len>,
      .copy = &copy_bytes<ptr_len>,
      .delete_ = &free_cell,
      .comp = &compare_bytes<ptr_len>,
      .name = name,
  };
}

// A record of plain fields.
template <size_t Length> constexpr TypeTable plain_record_table(const char* name) {
  // Suits only records whose bytes may be duplicated freely. One that owned memory would get two
  // owners, because no dtor or reference count takes part.
  return TypeTable{
      .element_len = Length,
      .copyctor = &copy_fields<Length>,
      .copy = &copy_bytes<Length>,
      .delete_ = &free_cell,
      .comp = &compare_bytes<Length>,
      .name = name,
  };
}

}  // namespace

const TypeTable type_table_integer = {
    .element_len = sizeof(int32_t),
    .copy = &copy_bytes<sizeof(int32_t)>,
    .delete_ = &free_cell,
    .comp = &compare_integer,
    .tostr = &integer_tostr,
    .name = "integer",
};

const TypeTable type_table_double = {
    .element_len = sizeof(double),
    .copy = &copy_bytes<sizeof(double)>,
    .delete_ = &free_cell,
    .comp = &compare_double,
    .inequal = &double_inequal,
    .tostr = &double_tostr,
    .name = "double",
};

const TypeTable type_table_any_ptr = {
    .element_len = ptr_len,
    .copy = &copy_bytes<ptr_len>,
    .delete_ = &free_cell,
    .comp = &compare_any_ptr,
    .tostr = &any_ptr_tostr,
    .name = "any ptr",
};

// copy and delete_ work apart from copyctor and dtor: a heap cell borrows the element's array
// handle and is usable only while that array lives. Only an inequality test is set, no order.
const TypeTable type_table_integer_ptr = {
    .element_len = ptr_len,
    .ctor = &integer_ptr_ctor,
    .copyctor = &integer_ptr_copyctor,
    .dtor = &integer_ptr_dtor,
    .copy = &copy_bytes<ptr_len>,
    .delete_ = &free_cell,
    .inequal = &array_inequal,
    .tostr = &vector_tostr,
    .name = "integer ptr",
};

// A heap cell holds no reference of its own, so the Frame must be kept alive by another one. comp
// looks at the address, so two Frames with the same content still differ.
const TypeTable type_table_Frame_ptr = {
    .element_len = ptr_len,
    .copyctor = &frame_ptr_copyctor,
    .dtor = &frame_ptr_dtor,
    .copy = &copy_bytes<ptr_len>,
    .delete_ = &free_cell,
    .comp = &compare_bytes<ptr_len>,
    .name = "Frame ptr",
};

// Two 4-byte fields and no padding: the byte comparison then agrees with XYPair's operator==.
// Another field or padding stops the build here.
static_assert(sizeof(XYPair) == 8);
const TypeTable type_table_XYPair = plain_record_table<sizeof(XYPair)>("XYPair");
const TypeTable type_table_HashBucketItem =
    plain_record_table<sizeof(HashBucketItem)>("HashBucketItem");
// {kind, tag, min, max}: the table needs only the record's size.
const TypeTable type_table_TagRangeCheck = plain_record_table<4 * sizeof(int32_t)>("TagRangeCheck");

const TypeTable type_table_Animation_ptr = plain_pointer_table("Animation ptr");
const TypeTable type_table_ScriptFibre_ptr = plain_pointer_table("ScriptFibre ptr");
const TypeTable type_table_Slice_ptr = plain_pointer_table("Slice ptr");
const TypeTable type_table_SliceContext_ptr = plain_pointer_table("SliceContext ptr");
const TypeTable type_table_TileMap_ptr = plain_pointer_table("TileMap ptr");
const TypeTable type_table_TilesetData_ptr = plain_pointer_table("TilesetData ptr");
