// Around the edited tree: saving an engine screen back to its file, export
// to a new slice file, the rules of a collection kind (checked before a
// delete, applied to pasted slices), the clipboard of copied slices, and
// inserting a copy of one of the game's own collections.
#pragma once
#include <string>
#include <vector>

#include "slices/slice_lookup_codes.h"

struct Slice;
struct SliceEditState;

bool slice_tree_differs_from_file(Slice* tree, const std::string& file);
bool slice_editor_save_before_leaving(SliceEditState& state, Slice* root);
bool slice_editor_export(SliceEditState& state, Slice*& root);
int check_slice_tree_rules(Slice* slice, const std::vector<SpecialLookupCode>& codes,
                           std::string& report, bool ignored, int& count);
int clean_slice_tree_rules(Slice* slice, const std::vector<SpecialLookupCode>& codes,
                           std::string& report, bool clean, int& count);
void slice_editor_copy(SliceEditState& state, Slice* slice, Slice* root);
void slice_editor_paste(SliceEditState& state, Slice* before, Slice* parent);
// free_slice_clipboard is declared in core/needs_sliceedit.h.
Slice* slice_editor_insert_collection(SliceEditState& state);
int pick_slice_collection(int first_number);

// Writes the tree as a slice file (through a ".tmp" file moved over the
// target); false when it could not be written.
bool slice_editor_write_file(Slice* root, const std::string& path);
