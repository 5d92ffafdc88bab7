// The full-screen list in which the author picks a slice's lookup code and
// names the user codes.
#pragma once
#include <string>
#include <vector>

#include "core/needs_menus.h"

struct Slice;
struct SliceEditState;

// tidy_lookup_names and write_lookup_names are in slices/slice_lookup_codes.h.
int lookup_code_browser(SliceEditState& editor, Slice* slice, std::vector<std::string>& lookup_names,
                        int current_code);

// The rows of the browser: captions with their markers, codes (-1 for
// headers and "Previous Menu..."), and which are selectable.
struct LookupBrowserRows {
  std::vector<SimpleMenuItem> items;
};
LookupBrowserRows lookup_browser_rows(SliceEditState& editor, Slice* slice,
                                      const std::vector<std::string>& lookup_names,
                                      int current_code);
// What leaving the browser does to the names: tidied, element 0 empty, and
// written to the names file unless the editor channel supplied the working
// folder. False when the file should have been written and was not.
bool lookup_browser_save_names(std::vector<std::string>& lookup_names);
