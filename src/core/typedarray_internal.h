// Shared by the typed-array sources only: header access and the element
// moves and copies every operation is built from.
#pragma once
#include <cstddef>
#include <memory>

#include "core/errors.h"
#include "core/typedarray.h"

// Misuse of the arrays is a fatal bug reported with the file and line.
#define ARRAY_FATAL(...) debug_report_fmt(errFatalBug, __FILE_NAME__, __LINE__, __VA_ARGS__)

namespace typedarray_internal {

inline int length_of(const void* array) {
  return static_cast<int>(array_header(array)->len & ~array_temp_flag);
}
inline const TypeTable* type_of(const void* array) { return array_header(array)->type; }
inline uint32_t element_len_of(const void* array) { return type_of(array)->element_len; }
inline char* element_at(void* array, int index) {
  return static_cast<char*>(array) + static_cast<size_t>(index) * element_len_of(array);
}
// Changing the length keeps the temporary flag.
inline void set_length(void* array, int length) {
  ArrayHeader* header = array_header(array);
  header->len = (header->len & array_temp_flag) | static_cast<uint32_t>(length);
}
inline void clear_temp(void* array) { array_header(array)->len &= ~array_temp_flag; }

void construct_range(const TypeTable* type, char* first, int count);
void destroy_range(const TypeTable* type, char* first, int count);  // last first
void move_elements(const TypeTable* type, void* dest, void* src, int count);
void copy_element(const TypeTable* type, void* dest, const void* src);
bool points_into(const void* array, const void* value);

// A copy of an element held outside the array while the array's own
// elements move; moved into its slot at the end.
class AsideElement {
 public:
  AsideElement(const TypeTable* type, const void* value);
  ~AsideElement();
  AsideElement(const AsideElement&) = delete;
  AsideElement& operator=(const AsideElement&) = delete;
  void* get() { return storage_.get(); }
  void move_to(void* dest);

 private:
  const TypeTable* type_;
  std::unique_ptr<std::max_align_t[]> storage_;
  bool moved_out_ = false;
};

}  // namespace typedarray_internal
