/*
 * Appends to bounded arrays, turns captions into menu items, and does small numeric and text
 * calculations for tweens. The three append functions share one template, which pushes the value
 * and reports the new upper bound. The remaining functions are independent of each other and keep
 * no state between calls.
 */
#include "core/small_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/needs_menus.h"
#include "core/typetable.h"

namespace {

template <class T>
int append_element(FixedArray<T>& array, T value) {
  array.items.push_back(std::move(value));
  return array.ubound();
}

}  // namespace

int int_array_append(FixedArray<int32_t>& array, int32_t value) {
  return append_element(array, value);
}

void strarray_append(FixedArray<std::string>& array, const std::string& text) {
  append_element(array, text);
}

void int_str_pair_append(FixedArray<IntStrPair>& array, int32_t value,
                         const std::string& caption) {
  append_element(array, IntStrPair{value, caption});
}

void strings_to_menu_items(const FixedArray<std::string>& captions, TypedArray* items,
                           const FixedArray<int32_t>* flags) {
  if (!items) return;
  const int count = int(captions.items.size());
  array_new(items, count, 0, &type_table_BasicMenuItem);
  for (int k = 0; k < count; ++k) {
    auto* item = static_cast<BasicMenuItem*>(array_index(*items, k));
    item->text = captions.items[size_t(k)];
    item->col = 0;
    // Flags may be shorter than the captions; items past their end keep the state array_new gave
    // them.
    if (flags && size_t(k) < flags->items.size()) {
      item->unselectable = flags->items[size_t(k)];
      item->disabled = flags->items[size_t(k)];
    }
  }
}

double range_fraction(double value, double low, double high) {
  // Negating all three turns a falling range into a rising one: 4 in 10..0 becomes -4 in -10..0,
  // giving 0.6.
  if (low > high) {
    value = -value;
    low = -low;
    high = -high;
  }
  // These two tests also cover low equal to high, so the division below never has a zero divisor.
  if (value <= low) return 0.0;
  if (value >= high) return 1.0;
  return (value - low) / (high - low);
}

bool is_finite_single(float value) {
  // NaN fails both comparisons.
  return value >= -3.4028235e38f && value <= 3.4028235e38f;
}

std::string interpolate_text(const std::string& a, const std::string& b, double fraction) {
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  // One step more than there are characters to erase and type, so the full
  // target text shows for the last stretch of the tween, not only at its end.
  const double t = double(a.size()), u = double(b.size()), r = double(prefix);
  // From "cat" to "car" the prefix is 2, so there are 3 + 3 - 4 + 1 = 3 steps: "ca", "car", "car".
  const double steps = t + u - 2 * r + 1;
  const double w = std::nearbyint(std::clamp(fraction, 0.0, 1.0) * steps);
  if (t - w >= r) return a.substr(0, size_t(t - w));
  // Past the prefix, w - (t - r) characters have been typed after the r shared ones; the minimum
  // absorbs the extra last step.
  return b.substr(0, std::min(b.size(), size_t(w + 2 * r - t)));
}
