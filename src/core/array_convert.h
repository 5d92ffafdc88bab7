// Conversions between typed arrays and the fixed arrays of the rest of the
// code, the text form of integer arrays, and the "extra" integer arrays that
// scripts attach to slices, NPCs and other objects.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/typedarray.h"

// A fixed array with its bounds. An empty list is, by convention, one empty
// element with bounds -1 to -1.
template <class T>
struct FixedArray {
  int lbound = 0;
  std::vector<T> items;

  int ubound() const { return lbound + static_cast<int>(items.size()) - 1; }
  T& operator[](int index) { return items[static_cast<size_t>(index - lbound)]; }
  const T& operator[](int index) const { return items[static_cast<size_t>(index - lbound)]; }
};

// Text form of an element that is itself an integer array (the address of a
// TypedArray variable): "" for null, else "[" + elements joined by ", " + "]".
std::string vector_tostr(const void* array_var);

// Fills the existing length of text with the bytes of 16-bit words held one
// per element (low byte first), from byte byte_offset of that stream.
void array2str(std::span<const int32_t> words, int byte_offset, std::string& text);

// The vector becomes a new array (reserve 2) of elements 0 to the upper bound.
void array_to_vector(TypedArray* vector_var, const FixedArray<std::string>& fixed);
void array_to_vector(TypedArray* vector_var, const FixedArray<int32_t>& fixed);
// From a "string" vector; null or empty gives the empty-list convention.
void vector_to_array(FixedArray<std::string>& fixed, TypedArray vector);

// "extra" arrays: a null array reads as length 3 of zeros; a negative index
// counts from the end.
int32_t get_extra_ptr(TypedArray extra, int index);
void set_int_array_elem(TypedArray* var, int index, int32_t value);
void resize_extra(TypedArray* var, int length);

inline constexpr int max_extra_length = 5000000;
