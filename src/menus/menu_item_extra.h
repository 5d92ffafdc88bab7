// A menu item's "extra" integers: the arguments its script gets, stored as
// a typed array so that scripts can grow and shrink it through the item's
// handle. Null (empty) until something is stored; copies are deep.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/typedarray.h"

class MenuItemExtra {
 public:
  MenuItemExtra() = default;
  MenuItemExtra(std::initializer_list<int32_t> values);
  MenuItemExtra(const MenuItemExtra& other);
  MenuItemExtra(MenuItemExtra&& other) noexcept : array_(other.array_) { other.array_ = nullptr; }
  MenuItemExtra& operator=(const MenuItemExtra& other);
  MenuItemExtra& operator=(MenuItemExtra&& other) noexcept;
  ~MenuItemExtra();

  // 0 while no array exists (and for an array emptied by a script).
  size_t size() const;
  // True while no array exists: an emptied array still counts as stored.
  bool empty() const { return array_ == nullptr; }
  int32_t operator[](size_t index) const;
  int32_t& operator[](size_t index);
  // Makes the array when needed; new elements get fill.
  void resize(size_t length, int32_t fill = 0);
  void assign(size_t length, int32_t value);
  // A copy of the elements (none while no array exists).
  std::vector<int32_t> values() const;
  // The variable that holds the array, for the array operations.
  TypedArray* holder() { return &array_; }

 private:
  TypedArray array_ = nullptr;
};
