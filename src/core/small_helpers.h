// Small helpers shared by several subsystems: appending to the program's
// bounded arrays, menu items from captions, a few numeric tests and the text
// step of a property tween. (stackpos is in core/intstack.h,
// get_animation_framerate in core/needs_backends.h; the shared scratch tree
// document and the tween of a slice property between two document values
// are the storage library's, in storage/reload_scratch.h.)
#pragma once
#include <cstdint>
#include <string>

#include "core/array_convert.h"   // FixedArray
#include "core/typedarray.h"

// A numbered choice: a value and its caption.
struct IntStrPair {
  int32_t i = 0;
  std::string s;
};

// Each grows the array by one element at its upper end, keeping its
// contents and its lower bound.
int int_array_append(FixedArray<int32_t>& array, int32_t value);   // → the new index
void strarray_append(FixedArray<std::string>& array, const std::string& text);
void int_str_pair_append(FixedArray<IntStrPair>& array, int32_t value, const std::string& caption);

// *items becomes a new typed array of BasicMenuItem, one per caption in
// order, colour 0; with flags, item k is unselectable and disabled as flags[k].
void strings_to_menu_items(const FixedArray<std::string>& captions, TypedArray* items,
                           const FixedArray<int32_t>* flags = nullptr);

// Where value lies between low and high as a fraction clamped to 0..1; a
// falling range (low > high) is mirrored.
double range_fraction(double value, double low, double high);
// Neither infinite nor NaN as a single-precision value.
bool is_finite_single(float value);

// The text part of interpolate_node_value (storage/reload_scratch.h): the
// first text deleted back to the common prefix, then the second typed, the
// fraction choosing how far along that edit the result is.
std::string interpolate_text(const std::string& a, const std::string& b, double fraction);
