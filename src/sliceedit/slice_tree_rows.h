// The slice editor's tree view: the rows of the tree menu with their
// captions and icons, the tool-button captions, the slices under the mouse
// and the marching ants around slices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

struct MenuState;
struct Slice;
struct SliceEditState;

void slice_editor_refresh(SliceEditState& state, Slice* root, Slice*& target);
void slice_editor_add_lines(SliceEditState& state, int& depth, Slice* root, Slice* slice,
                            Slice* hidden);
std::string slice_caption(SliceEditState& state, Slice* root, Slice* slice);
uint8_t slice_editor_flag_bits(Slice* slice);
Slice* slice_editor_mouse_hover(SliceEditState& state, Slice* root);
std::vector<Slice*> slices_at_point(Slice* root, XYPair point, bool visible_only);
bool slice_editor_row_hit(MenuState& state, int32_t row, XYPair point);
void slice_editor_draw_icon(SliceEditState& state, int sheet, int index, int& x, int y,
                            const std::string& tooltip, int page);
std::string tool_button_caption(const std::string& text, bool active);
void slice_editor_load_icons(SliceEditState& state);
void slice_editor_free_icons(SliceEditState& state);
void draw_slice_ants(Slice* slice, int page);

// The icons a slice row shows after its caption, in drawing order: (sheet,
// cell, tooltip). The type icon comes first.
struct SliceRowIcon {
  int sheet = 0;
  int index = 0;
  std::string tooltip;
};
std::vector<SliceRowIcon> slice_row_icons(Slice* slice);
// Draws the visible rows of the tree menu with their colours and icons.
void slice_editor_draw_rows(SliceEditState& state, int page, bool backdrop);
