// Element-type descriptors of the generic containers (typed arrays and hash
// tables): an element length, the element operations and a display name.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

using FnCtor = void (*)(void* element);
using FnCopyCtor = void (*)(void* dest, const void* src);
using FnDtor = void (*)(void* element);
using FnCopy = void* (*)(const void* element);   // separately allocated copy
using FnDelete = void (*)(void* cell);            // frees what FnCopy made
using FnCompare = int (*)(const void* a, const void* b);
using FnInequal = int (*)(const void* a, const void* b);  // 0 = equal
using FnHash = uint32_t (*)(const void* element);
using FnToStr = std::string (*)(const void* element);
// Moves count elements from src to dest (the ranges may overlap, as with
// memmove); the src elements are left unconstructed.
using FnRelocate = void (*)(void* dest, void* src, int count);

// Every operation may be null; see typed arrays for what null means.
struct TypeTable {
  uint32_t element_len = 0;
  FnCtor ctor = nullptr;           // null: zero-fill
  FnCopyCtor copyctor = nullptr;   // null: copy the bytes
  FnDtor dtor = nullptr;           // null: nothing to do
  FnCopy copy = nullptr;
  FnDelete delete_ = nullptr;
  FnCompare comp = nullptr;        // three-way order
  FnInequal inequal = nullptr;     // preferred over comp by find and equality
  FnHash hash = nullptr;
  FnToStr tostr = nullptr;
  const char* name = nullptr;
  // Containers move elements bitwise. std::string (and so every record that
  // holds one) keeps a pointer into itself, which a bitwise move would leave
  // dangling; such types move through this instead. Null: bitwise.
  FnRelocate relocate = nullptr;
};

// The tables the core defines. Higher subsystems define the tables of their
// own records next to those records (see record_type_table below).
extern const TypeTable type_table_integer;       // int32_t
extern const TypeTable type_table_double;        // double
extern const TypeTable type_table_string;        // std::string
extern const TypeTable type_table_zstring;       // char, the first of a text
extern const TypeTable type_table_zstring_ptr;   // const char*
extern const TypeTable type_table_any_ptr;       // void*
extern const TypeTable type_table_integer_ptr;   // TypedArray of "integer"
extern const TypeTable type_table_XYPair;
extern const TypeTable type_table_HashBucketItem;
extern const TypeTable type_table_TagRangeCheck;  // four int32 fields
extern const TypeTable type_table_Frame_ptr;      // Frame*, one counted reference each
extern const TypeTable type_table_BasicMenuItem;   // core/needs_menus.h
extern const TypeTable type_table_SimpleMenuItem;
// Plain pointers to records that the array does not own.
extern const TypeTable type_table_Animation_ptr;
extern const TypeTable type_table_ScriptFibre_ptr;
extern const TypeTable type_table_Slice_ptr;
extern const TypeTable type_table_SliceContext_ptr;
extern const TypeTable type_table_TileMap_ptr;
extern const TypeTable type_table_TilesetData_ptr;

namespace typetable_detail {
template <class T> void construct(void* p) { new (p) T(); }
template <class T> void copy_construct(void* d, const void* s) {
  new (d) T(*static_cast<const T*>(s));
}
template <class T> void destroy(void* p) { static_cast<T*>(p)->~T(); }
template <class T> void* heap_copy(const void* s) {
  return new (std::nothrow) T(*static_cast<const T*>(s));
}
template <class T> void heap_delete(void* p) { delete static_cast<T*>(p); }
template <class T> int byte_compare(const void* a, const void* b) {
  return std::memcmp(a, b, sizeof(T));
}
template <class T> void relocate(void* dest, void* src, int count) {
  T* d = static_cast<T*>(dest);
  T* s = static_cast<T*>(src);
  if (d == s || count <= 0) return;
  if (d < s) {
    for (int i = 0; i < count; ++i) {
      new (d + i) T(std::move(s[i]));
      s[i].~T();
    }
  } else {
    for (int i = count - 1; i >= 0; --i) {
      new (d + i) T(std::move(s[i]));
      s[i].~T();
    }
  }
}
}  // namespace typetable_detail

// The table of a record type kept in containers: the record's own copy and
// destructor (so strings are duplicated and released), heap copy and delete,
// and comparison of the record's bytes. Records that a zero fill would not
// construct (member initialisers, a std::string) get a constructor.
template <class T>
constexpr TypeTable record_type_table(const char* name) {
  namespace d = typetable_detail;
  constexpr bool plain = std::is_trivially_copyable_v<T>;
  return TypeTable{
      static_cast<uint32_t>(sizeof(T)),
      std::is_trivially_default_constructible_v<T> ? nullptr : &d::construct<T>,
      &d::copy_construct<T>,
      std::is_trivially_destructible_v<T> ? nullptr : &d::destroy<T>,
      &d::heap_copy<T>,
      &d::heap_delete<T>,
      &d::byte_compare<T>,
      nullptr,
      nullptr,
      nullptr,
      name,
      plain ? nullptr : &d::relocate<T>,
  };
}
