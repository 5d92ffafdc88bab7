// The text types of the containers: "string" (std::string, the system's
// counted string), "zstring" (a zero-terminated text whose first character
// is the element) and "zstring ptr".
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/hashtable.h"
#include "core/typetable.h"

namespace {

namespace d = typetable_detail;

const std::string& as_string(const void* element) { return *static_cast<const std::string*>(element); }

// Byte by byte as unsigned values up to the first zero byte or the end; an
// empty string orders before every non-empty one.
int compare_string(const void* a, const void* b) {
  const std::string& x = as_string(a);
  const std::string& y = as_string(b);
  if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
  const size_t shorter = std::min(x.size(), y.size());
  for (size_t i = 0; i < shorter; ++i) {
    const auto cx = static_cast<unsigned char>(x[i]);
    const auto cy = static_cast<unsigned char>(y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
  // One is a prefix of the other: the longer is greater unless it goes on
  // with a zero byte, where the comparison stops.
  if (x.size() == y.size()) return 0;
  const std::string& longer = x.size() > y.size() ? x : y;
  if (longer[shorter] == '\0') return 0;
  return x.size() > y.size() ? 1 : -1;
}
uint32_t string_hash(const void* element) {
  const std::string& text = as_string(element);
  return hash_bytes(text.data(), static_cast<int>(text.size()));
}
std::string string_tostr(const void* element) { return "\"" + as_string(element) + "\""; }

const char* zstring_text(const void* element) { return static_cast<const char*>(element); }
void* zstring_copy(const void* element) {
  const char* text = zstring_text(element);
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}
void free_cell(void* cell) { std::free(cell); }
int zstring_compare(const void* a, const void* b) { return std::strcmp(zstring_text(a), zstring_text(b)); }
uint32_t zstring_hash(const void* element) {
  const char* text = zstring_text(element);
  return hash_bytes(text, text ? static_cast<int>(std::strlen(text)) : 0);
}
std::string zstring_tostr(const void* element) {
  return std::string("\"") + zstring_text(element) + "\"";
}

// A null text pointer reads as the empty text rather than crashing strcmp.
const char* pointed_text(const void* element) {
  const char* text = *static_cast<const char* const*>(element);
  return text ? text : "";
}
void* zstring_ptr_copy(const void* element) {
  void* cell = std::malloc(sizeof(char*));
  if (cell) std::memcpy(cell, element, sizeof(char*));
  return cell;
}
int zstring_ptr_compare(const void* a, const void* b) {
  return std::strcmp(pointed_text(a), pointed_text(b));
}
std::string zstring_ptr_tostr(const void* element) {
  return std::string("\"") + pointed_text(element) + "\"";
}

}  // namespace

// A zero fill is not a valid std::string, so unlike the counted strings the
// tables were designed around, this one needs a constructor.
const TypeTable type_table_string = {
    .element_len = sizeof(std::string),
    .ctor = &d::construct<std::string>,
    .copyctor = &d::copy_construct<std::string>,
    .dtor = &d::destroy<std::string>,
    .copy = &d::heap_copy<std::string>,
    .delete_ = &d::heap_delete<std::string>,
    .comp = &compare_string,
    .hash = &string_hash,
    .tostr = &string_tostr,
    .name = "string",
    .relocate = &d::relocate<std::string>,
};

const TypeTable type_table_zstring = {
    .element_len = 1,
    .copy = &zstring_copy,
    .delete_ = &free_cell,
    .comp = &zstring_compare,
    .hash = &zstring_hash,
    .tostr = &zstring_tostr,
    .name = "zstring",
};

const TypeTable type_table_zstring_ptr = {
    .element_len = sizeof(char*),
    .copy = &zstring_ptr_copy,
    .delete_ = &free_cell,
    .comp = &zstring_ptr_compare,
    .tostr = &zstring_ptr_tostr,
    .name = "zstring ptr",
};
