// The string-interning module's two tables, shared with the module's tests.
#pragma once
#include <cstddef>

#include "core/hashtable.h"

namespace intern_state {

// Keyed by text; owns the copies (the zstring key delete frees them). The value of an
// entry is the interned copy, which is also its key.
extern HashTable interned_strings;
// Keyed by the copy's address, so a text that is already interned is found
// without hashing its characters.
extern HashTable interned_fast_lookup;
// Where the copies come from (std::malloc); tests make it fail.
extern void* (*allocate_copy)(size_t bytes);

}  // namespace intern_state
