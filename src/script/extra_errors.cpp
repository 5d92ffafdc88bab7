// Reports of the "extra" integer arrays of slices, NPCs, zones and menu items.
#include <string>

#include "core/errors.h"
#include "core/needs_script.h"

void extra_index_error(int index, int length) {
  report_error_popup("Out of range index " + std::to_string(index) + " for length " +
                         std::to_string(length) + " 'extra' array",
                     errError);
}
