// The slice editor's settings and tools menu and the slice-type choice.
#pragma once
#include <cstdint>
#include <vector>

struct Slice;
struct SliceEditState;

void slice_editor_settings_menu(SliceEditState& state, Slice*& root, bool limited);
// "What type of slice?"; type 14 stands for a copy of a slice collection.
// False when cancelled (type unchanged).
bool choose_slice_type(int32_t& type, const std::vector<int32_t>& types, bool offer_collection);
