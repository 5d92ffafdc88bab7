// The pop-up list of the slices under the mouse that the in-game slice
// editor opens; moving through it selects the slice the editor highlights.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "menus/menu_def.h"

struct Slice;

// What the picker needs of the slice editor that opens it: the editor's
// pop-up mode word (2 while the picker is open, else 0), the slices of a
// tree at a screen point in tree order, and a slice's caption in the
// editor's lists.
struct SlicePickerEditor {
  int32_t* mode = nullptr;
  std::function<std::vector<Slice*>(Slice* root, XYPair point)> slices_at_point;
  std::function<std::string(Slice* root, Slice* slice)> describe;
};

struct SlicePickerMenu {
  MenuDef menu;
  MenuState state;        // state.active doubles as "open"
  XYPair click_offset;    // the clicked point relative to the root's screen position
  bool just_opened = false;
};

void open_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root,
                       Slice* preselect);
void build_slice_picker_items(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root,
                              Slice* preselect);
// build_slice_picker_items while the pop-up is open.
void refresh_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor, Slice* root);
// One tick; the slice under the cursor while the pop-up is open, else null.
Slice* slice_picker_keys(SlicePickerMenu& picker, SlicePickerEditor& editor);
// Closes the pop-up: no items, no hover, and the editor's mode 2 back to 0.
void close_slice_picker(SlicePickerMenu& picker, SlicePickerEditor& editor);
void draw_slice_picker(SlicePickerMenu& picker, int page);
