// A menu item's extra integers kept in a typed array.
#include "menus/menu_item_extra.h"

// Manages the typed array behind a menu item's extra integers. The array is created by the first
// resize, and assignment and destruction free it. Copying goes through the copy assignment, which
// builds a separate array, while moving hands over the existing one. Indexing does no checks, so
// the array must exist and be long enough first.
MenuItemExtra::MenuItemExtra(std::initializer_list<int32_t> values) {
  resize(values.size());
  size_t i = 0;
  for (int32_t v : values) (*this)[i++] = v;
}

MenuItemExtra::MenuItemExtra(const MenuItemExtra& other) { *this = other; }

MenuItemExtra& MenuItemExtra::operator=(const MenuItemExtra& other) {
  if (this == &other) return *this;
  // Copying from a null holder leaves this one null, so empty() gives the same answer for both. An
  // emptied array is copied as an existing array of length 0.
  if (!other.array_) {
    array_free(&array_);
    return *this;
  }
  const size_t length = other.size();
  array_free(&array_);
  resize(length);
  for (size_t i = 0; i < length; ++i) (*this)[i] = other[i];
  return *this;
}

MenuItemExtra& MenuItemExtra::operator=(MenuItemExtra&& other) noexcept {
  if (this != &other) {
    array_free(&array_);
    array_ = other.array_;
    other.array_ = nullptr;
  }
  return *this;
}

MenuItemExtra::~MenuItemExtra() { array_free(&array_); }

size_t MenuItemExtra::size() const { return array_ ? size_t(array_length(array_)) : 0; }

int32_t MenuItemExtra::operator[](size_t index) const { return static_cast<const int32_t*>(array_)[index]; }

int32_t& MenuItemExtra::operator[](size_t index) { return static_cast<int32_t*>(array_)[index]; }

// Only elements past the old length get fill: {4, 5} resized to 4 with fill 9 becomes {4, 5, 9,
// 9}. Even a length of 0 creates the array.
void MenuItemExtra::resize(size_t length, int32_t fill) {
  if (!array_) array_new(&array_, 0, 0, &type_table_integer);
  const size_t old_length = size();
  array_resize(&array_, int(length));
  for (size_t i = old_length; i < length; ++i) (*this)[i] = fill;
}

void MenuItemExtra::assign(size_t length, int32_t value) {
  // Dropping to length 0 first makes every element count as new, so old values are overwritten
  // too.
  resize(0);
  resize(length, value);
}

std::vector<int32_t> MenuItemExtra::values() const {
  std::vector<int32_t> out(size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = (*this)[i];
  return out;
}
