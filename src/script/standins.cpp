// Stand-ins for the parts of the script interpreter that do not exist yet:
// script handles of slices.
#include <atomic>
#include <string>

#include "core/standin.h"
#include "core/needs_script.h"

Slice* get_handle_slice_quick(int32_t, int) {
  NOT_YET("get_handle_slice_quick");
  return nullptr;
}
