// Conversions between typed arrays and fixed arrays, and the "extra" arrays.
#include "core/array_convert.h"

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_script.h"

// Turns typed arrays into text, copies them to and from fixed arrays, and reads, writes and
// resizes integer "extra" arrays. The fixed-array overloads share one template that differs by
// element type table, while extra reads and writes share one index check. Functions taking a
// TypedArray pointer may replace the caller's array, so element pointers obtained earlier should
// not be kept across such calls.
std::string vector_tostr(const void* array_var) {
  void* array = *static_cast<const TypedArray*>(array_var);
  if (!array) return "";
  const TypeTable* type = array_type(array);
  const int length = array_length(array);
  std::string text = "[";
  for (int i = 0; i < length; ++i) {
    if (i > 0) text += ", ";
    const void* element = static_cast<const char*>(array) + static_cast<size_t>(i) * type->element_len;
    text += type->tostr ? type->tostr(element) : "<" + std::string(type->name) + ">";
  }
  return text + "]";
}

// Words {0x4241, 0x0043} form the bytes 41 42 43 00, so offset 1 with a text of length 2 gives
// "BC". Characters that fall outside the stream keep their previous value.
void array2str(std::span<const int32_t> words, int byte_offset, std::string& text) {
  const int64_t upper_bound = static_cast<int64_t>(words.size()) - 1;
  const int64_t stream_length = 2 * static_cast<int64_t>(words.size());
  // A negative offset starts before the array as well.
  if (byte_offset < 0 || static_cast<int64_t>(text.size()) + byte_offset > 2 * upper_bound + 2)
    showbug("array2str: input array too small: " + std::to_string(upper_bound));
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t k = byte_offset + static_cast<int64_t>(i);
    if (k < 0) continue;
    if (k >= stream_length) break;
    const int32_t word = words[static_cast<size_t>(k / 2)];
    text[i] = static_cast<char>(k % 2 == 0 ? word & 0xFF : (word >> 8) & 0xFF);
  }
}

namespace {

// With lbound -1 and four items, ubound is 2 and three elements are copied. The lone item of an
// empty list gives ubound -1 and therefore a count of 0.
template <class T>
void fixed_to_vector(TypedArray* vector_var, const FixedArray<T>& fixed, const TypeTable* type) {
  if (fixed.lbound != 0 && fixed.lbound != -1) {
    showbug("array_to_vector: bad array size " + std::to_string(fixed.lbound) + " TO " +
            std::to_string(fixed.ubound()));
    // The caller still receives a valid, empty array after a bad lower bound.
    array_new(vector_var, 0, 2, type);
    return;
  }
  const int count = fixed.ubound() + 1;   // element -1 is not copied
  array_new(vector_var, count, 2, type);
  T* elements = static_cast<T*>(*vector_var);
  for (int i = 0; i < count; ++i) elements[i] = fixed[i];
}

}  // namespace

void array_to_vector(TypedArray* vector_var, const FixedArray<std::string>& fixed) {
  fixed_to_vector(vector_var, fixed, &type_table_string);
}

void array_to_vector(TypedArray* vector_var, const FixedArray<int32_t>& fixed) {
  fixed_to_vector(vector_var, fixed, &type_table_integer);
}

void vector_to_array(FixedArray<std::string>& fixed, TypedArray vector) {
  if (!vector) debug("vector_to_array: uninitialised vector is suspicious");
  const int length = array_length(vector);
  if (length == 0) {
    fixed.lbound = -1;
    fixed.items.assign(1, std::string());
    return;
  }
  const auto* strings = static_cast<const std::string*>(vector);
  fixed.lbound = 0;
  // The strings are copied, so the vector keeps its own.
  fixed.items.assign(strings, strings + length);
}

namespace {

// Index rules shared by the readers and writers of "extra" arrays: the
// position of index in an array of that length, or -1 after reporting.
int extra_position(int index, int length) {
  // For length 3, index -1 becomes 2, while -4 becomes -1 and is reported.
  const int position = index < 0 ? index + length : index;
  if (position < 0 || position >= length) {
    extra_index_error(index, length);
    return -1;
  }
  return position;
}

}  // namespace

int32_t get_extra_ptr(TypedArray extra, int index) {
  // A null array has its index checked against length 3 too, so a bad index is reported as usual.
  const int length = extra ? array_length(extra) : 3;
  const int position = extra_position(index, length);
  if (position < 0 || !extra) return 0;
  return static_cast<const int32_t*>(extra)[position];
}

void set_int_array_elem(TypedArray* var, int index, int32_t value) {
  // Writing needs real storage, so a null array is created before the index is checked, and it
  // stays even if the index is then refused.
  if (!*var) array_new(var, 3, 2, &type_table_integer);
  const int position = extra_position(index, array_length(*var));
  if (position < 0) return;
  static_cast<int32_t*>(*var)[position] = value;
}

void resize_extra(TypedArray* var, int length) {
  // The length is checked first, so a refused one leaves the array as it was.
  if (!bounds_check_arg(length, 0, max_extra_length, "'extra' array length", "", errError))
    return;
  if (*var)
    array_resize(var, length);
  else
    array_new(var, length, 2, &type_table_integer);
}
