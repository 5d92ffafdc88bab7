// Shared between the back-end choice files (backend_choice.cpp,
// backend_library.cpp, backend_switch.cpp).
#pragma once

struct GfxBackendInfo;

namespace backend_choice_internal {

// Takes note, once and before any back end fills the table, of the "no back
// end" functions of the slots that have no default, so that freeing a
// library can put them back instead of leaving pointers into unmapped code.
void remember_empty_slots();
// Closes the record's library (if any), clears its handle and puts the
// remembered "no back end" functions back into the slots without default.
void free_library(GfxBackendInfo* record);

}  // namespace backend_choice_internal
