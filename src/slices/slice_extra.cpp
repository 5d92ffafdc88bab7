// The "extra" integers that scripts and plank menus keep on a slice.
#include <cstdint>

#include "core/array_convert.h"
#include "core/debuglog.h"
#include "slices/slice.h"
#include "slices/slice_context.h"

int32_t get_slice_extra(Slice* slice, int index) {
  if (!slice) {
    debug("get_slice_extra null ptr");
    return 0;
  }
  return get_extra_ptr(slice->Extra, index);
}

void set_slice_extra(Slice* slice, int index, int32_t value) {
  if (!slice) {
    debug("set_slice_extra null ptr");
    return;
  }
  set_int_array_elem(&slice->Extra, index, value);
}
