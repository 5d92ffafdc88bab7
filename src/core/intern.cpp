#include "core/intern.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/hashtable.h"
#include "core/intern_state.h"
#include "core/typetable.h"

namespace {
constexpr int intern_buckets = 509;
}  // namespace

HashTable intern_state::interned_strings;
HashTable intern_state::interned_fast_lookup;
void* (*intern_state::allocate_copy)(size_t bytes) = std::malloc;

using namespace intern_state;

void init_interned_strings() {
  if (interned_strings.constructed()) return;
  // Keys are not copied by the table: the key is the copy intern_string made.
  interned_strings.construct(intern_buckets, type_table_zstring, false);
  interned_fast_lookup.key_is_opaque_ptr = true;
  interned_fast_lookup.construct(intern_buckets);
}

void destroy_interned_strings() {
  // The fast table only borrows the copies: empty it before the owner frees them.
  interned_fast_lookup.destruct();
  interned_strings.destruct();
}

const char* intern_string(const char* text) {
  if (!text) text = "";
  if (!interned_strings.constructed()) init_interned_strings();
  if (void* hit = interned_fast_lookup.get_by_key(text)) return static_cast<const char*>(hit);
  if (void* hit = interned_strings.get_by_key(text)) return static_cast<const char*>(hit);
  const size_t len = std::strlen(text);
  char* copy = static_cast<char*>(allocate_copy(len + 1));
  if (!copy) {
    // Allocation failures are fatal errors. Should the report return (a
    // test's hook takes it), the caller still gets a valid empty name.
    debug_report_fmt(errFatalError, nullptr, 0, "intern_string: out of memory");
    return "";
  }
  std::memcpy(copy, text, len + 1);
  interned_strings.set_by_key(copy, copy);
  interned_fast_lookup.set_by_key(copy, copy);
  assert(interned_strings.get_by_key(text) == copy);
  assert(interned_fast_lookup.get_by_key(copy) == copy);
  return copy;
}
