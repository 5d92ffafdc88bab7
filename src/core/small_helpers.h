// Small helpers shared by several subsystems: appending to the program's
// bounded arrays, menu items from captions, a few numeric tests, the shared
// scratch tree document and the interpolation of a slice property between
// two document values. (stackpos is in core/intstack.h and
// get_animation_framerate in core/needs_backends.h.)
#pragma once
#include <cstdint>
#include <string>

#include "core/array_convert.h"   // FixedArray
#include "core/typedarray.h"

struct Slice;
namespace Reload {
struct Doc;
struct Node;
}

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

// A shared in-memory document for temporary value nodes, made empty on the
// first call and kept for the rest of the run.
Reload::Doc* scratch_reload_doc();

// Sets a slice property to a value between the values of nodes a and b:
// numbers as a + (b - a) * fraction (a double), texts by deleting the first
// text back to the common prefix and then typing the second, the fraction
// choosing how far along that edit the text is.
void interpolate_node_value(Slice* slice, const std::string& property, double fraction,
                            Reload::Node* a, Reload::Node* b);
// The text part of interpolate_node_value.
std::string interpolate_text(const std::string& a, const std::string& b, double fraction);
