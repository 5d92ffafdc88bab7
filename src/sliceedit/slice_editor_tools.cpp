/*
 * Moves a slice's position or size by mouse and arrow keys, previews animations on a copy of the
 * tree, keeps fill and cover flags in step with an edit, and switches the colour depth. The mover
 * is split in two: slice_editor_drag_xy owns the loop and the drawing, while
 * slice_editor_drag_xy_tick applies one tick of input to the caller's values through pointers.
 * Each changed value goes through fixup_value, which passes widths and heights on to
 * slice_edit_fixup. The input state must be updated before a tick is run.
 */
#include "sliceedit/slice_editor_tools.h"

#include <algorithm>
#include <climits>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/shared_misc.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "sliceedit/editor_prompts.h"
#include "sliceedit/needs_debug.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_motion.h"

namespace {

constexpr int kF1 = 59, kF7 = 65, kShift = 97, kCtrl = 29, kP = 25;
// These are bit masks for the clicks, buttons and dragging fields, not button numbers, so they are
// tested with &.
constexpr int kMouseLeft = 1, kMouseRight = 2;

const char* const ui_colour_names[60] = {
    "Background", "Menu item", "Disabled menu item", "Selected", "Selected (Flash)",
    "Selected disabled", "Selected disabled (Flash)", "Highlight A", "Highlight B", "Time bar",
    "Time bar full", "Health bar", "Health bar overfull", "Text", "Text outline",
    "Spell description", "Money", "Vehicle shadow", "Special menu item", "Selected special item",
    "Selected special item (Flash)", "Items: swapping usable", "Items: swapping unusable",
    "Items: swapping undroppable", "Items: usable item", "Items: unusable item",
    "Items: undroppable item", "Items: selected item", "Items: selected item (Flash)",
    "Items: selected unusable", "Items: selected unusable (Flash)", "Items: selected undroppable",
    "Items: selected undroppable (Flash)", "Items: highlight selected",
    "Items: highlight selected (Flash)", "Items: highlight swapping",
    "Items: highlight swapping (Flash)", "Mouse hover over menu item", "Battle damage",
    "Battle healing", "Battle absorb (drain)", "Battle poison damage", "Battle regen healing",
    "Fadeout: new game", "Fadeout: load game", "Fadeout: on death", "Fadeout: quitting game",
    "Fadeout: door", "Fadeout: stay at inn", "Fadeout: enter battle", "Fadeout: won battle",
    "Fadeout: exit/flee battle", "MP bar", "MP bar overfull", "Shop Buy: Item description",
    "Shop Buy: Equipment bonus up", "Shop Buy: Equipment bonus down", "Equip: Cursor background",
    "Equip: Slot background", "Equip: Disabled slot background"};

// The mover's sums are taken in 64 bits and brought back into range, so a
// long drag or a held key can never wrap a value around.
int32_t clamp32(int64_t v) {
  // For example, 2147483647 plus a step of 10 stays at 2147483647 instead of turning negative.
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The fix-up changes something only when the value is the slice's own
// width or height.
void fixup_value(const int32_t* value, Slice* slice) {
  // The comparison is by address, not by value, so the mover can pass its pointers without knowing
  // whether they are a position or a size.
  if (!slice) return;
  if (value == &slice->Width) slice_edit_fixup(slice, editedWidth);
  if (value == &slice->Height) slice_edit_fixup(slice, editedHeight);
}

}  // namespace

std::string ui_color_caption(int n) {
  // The bound must follow the size of ui_colour_names; 60 is already outside and gives "60(!?)".
  if (n >= 0 && n < 60) return ui_colour_names[n];
  return std::to_string(n) + "(!?)";
}

// Gives way to the field that was just edited by switching off whatever would conflict with it. It
// must run after the new value is stored, because it also corrects that value, and it acts on one
// axis at a time.
void slice_edit_fixup(Slice* slice, SliceEditField field) {
  if (!slice) return;
  switch (field) {
    case editedWidth:
      // A fill across the width is given up on that axis. Horizontal fill ends altogether, full
      // fill becomes vertical so that the height still fills, and vertical fill is left alone. X
      // goes back to 0 where a fill was given up.
      if (slice->Fill) {
        if (slice->FillMode == sliceFillHoriz) {
          slice->Fill = 0;
          slice->X = 0;
        } else if (slice->FillMode == sliceFillFull) {
          slice->FillMode = sliceFillVert;
          slice->X = 0;
        }
      }
      // A width set by hand and a width taken from the children exclude each other, so the
      // horizontal cover bit goes and the vertical one stays.
      slice->CoverChildren &= ~coverHoriz;
      // Lines may keep a negative size; for other types -5 becomes 0.
      if (slice->SliceType != slLine && slice->Width < 0) slice->Width = 0;
      break;
    case editedHeight:
      if (slice->Fill) {
        if (slice->FillMode == sliceFillVert) {
          slice->Fill = 0;
          slice->Y = 0;
        } else if (slice->FillMode == sliceFillFull) {
          slice->FillMode = sliceFillHoriz;
          slice->Y = 0;
        }
      }
      slice->CoverChildren &= ~coverVert;
      if (slice->SliceType != slLine && slice->Height < 0) slice->Height = 0;
      break;
    case editedCover:
    case editedType:
      // Drops the cover bits that are not legal for the slice as it is now, which matters after a
      // type change; bits that are still legal are kept.
      slice->CoverChildren &= static_cast<uint8_t>(SliceLegalCoverModes(slice));
      break;
    default:
      break;
  }
}

// The pointers lead into the slice itself, so they must not be used after it is deleted.
XYFields slice_position_fields(Slice* slice) { return {&slice->X, &slice->Y}; }
XYFields slice_size_fields(Slice* slice) { return {&slice->Width, &slice->Height}; }

bool slice_editor_drag_xy_tick(DragXYState& drag, XYFields pos, const XYFields* alt, Slice* slice,
                               int32_t& ants, const std::string& helpkey) {
  const MouseInfo* mouse = readmousestate();
  // Leaving is tested before anything is moved, so the tick that ends the mover changes no value.
  // The values reached so far stay; there is no way back to the starting ones here.
  if (keyval(-9) > 1 || (mouse && (mouse->clicks & kMouseRight)) || enter_space_or_use())
    return false;
  if (keyval(kF1) > 1) sliceedit_prompts.help(helpkey);
  if (keyval(kF7) > 1) ants = ants ? 0 : -1;
  const int step = (keyval(kShift) & 1) ? 10 : 1;
  const bool left = mouse && ((mouse->buttons | mouse->clicks) & kMouseLeft);
  // The choice between the two pairs is frozen while the left button is held, so pressing or
  // releasing Ctrl in the middle of a drag can't apply the remembered start of one pair to the
  // other.
  if (!left) drag.alt_mode = (alt && (keyval(kCtrl) & 1)) ? -1 : 0;
  const XYFields target = drag.alt_mode && alt ? *alt : pos;
  int32_t& x = *target.x;
  int32_t& y = *target.y;
  if (left) {
    // Until the button press counts as a drag, the current values are taken as the starting point
    // again on every tick.
    if (!(mouse->dragging & kMouseLeft)) {
      drag.remembered = XYPair{x, y};
      drag.dragging = 0;
    } else {
      if (!drag.dragging) drag.dragging = -1;
      // The new value is the start plus the whole mouse distance, not a sum of small steps. With a
      // start of 40, a click at 100 and the mouse at 130, x becomes 70. A width that was raised to
      // 0 by the fix-up therefore returns to its proper place when the mouse comes back.
      x = clamp32(int64_t{drag.remembered.x} + mouse->x - mouse->clickstart_x);
      y = clamp32(int64_t{drag.remembered.y} + mouse->y - mouse->clickstart_y);
      fixup_value(target.x, slice);
      fixup_value(target.y, slice);
    }
  } else {
    drag.dragging = 0;
  }
  // The arrow keys add to the current value and are read during a drag too, but then the next drag
  // tick computes from the remembered start and overwrites the step.
  if (keyval(-2) & 1) {
    y = clamp32(int64_t{y} - step);
    fixup_value(target.y, slice);
  }
  if (keyval(-3) & 1) {
    y = clamp32(int64_t{y} + step);
    fixup_value(target.y, slice);
  }
  if (keyval(-4) & 1) {
    x = clamp32(int64_t{x} - step);
    fixup_value(target.x, slice);
  }
  if (keyval(-5) & 1) {
    x = clamp32(int64_t{x} + step);
    fixup_value(target.x, slice);
  }
  return true;
}

void slice_editor_drag_xy(XYFields pos, const XYFields* alt, Slice* slice, Slice* draw_root,
                          int32_t& ants, const std::string& hint, const std::string& helpkey) {
  const std::string hint_line = "Drag or arrow keys to move, SHIFT for speed. " + hint;
  DragXYState drag;
  setkeys(false);
  while (true) {
    setwait(55);
    setkeys(false);
    if (!slice_editor_drag_xy_tick(drag, pos, alt, slice, ants, helpkey)) break;
    int32_t ticks = get_tickcount();
    const XYPair page = editor_page_size();
    drawhighlightbox(vpage, -2, ticks, 0, 0, page.w, page.h);
    RefreshSliceTreeScreenPos(slice);
    DrawSlice(draw_root, vpage);
    if (ants) draw_slice_ants(slice, vpage);
    // Reads the pair again after the tick, since Ctrl may have switched it, so the numbers shown
    // are those being changed.
    const XYFields& target = drag.alt_mode && alt ? *alt : pos;
    const std::string text = xypair_str(XYPair{*target.x, *target.y}) + "\n" + hint_line;
    // The text is measured first so that its last line ends at the bottom of the page: on a page
    // 200 high, 20 pixels of text start at 180.
    const XYPair size = textsize(text, page.w);
    wrapped_text_draw(text, 0, page.h - size.h, uilook[13], vpage, page.w, true, 0);
    setvispage(vpage);
    autosnap_checkpoint();
    dowait();
  }
}

void preview_slice_animations(SliceEditState& state, Slice* slice) {
  // The size test comes first, so a short gen is not read past its end; a missing, zero or
  // negative entry falls back to 55 milliseconds.
  const int tick_ms = gen.size() > 198 && gen[198] > 0 ? gen[198] : 55;
  set_animation_framerate(tick_ms);
  // Goes into the clone call as the edited slice and comes back as its counterpart in the copy.
  // Everything after works on the copy, so the preview leaves the edited tree as it was.
  Slice* tracked = slice;
  Slice* copy = CloneSliceTree(state.editor_root, true, true, &tracked);
  if (!copy) {
    set_animation_framerate(55);
    return;
  }
  // Without a chosen slice the whole copy is animated; with one, the rest of the tree is still
  // drawn around it but stands still.
  Slice* animated = slice ? tracked : copy;
  bool paused = false;
  while (true) {
    setwait(tick_ms);
    setkeys();
    if (keyval(kP) & 4) paused = !paused;
    const MouseInfo* mouse = readmousestate();
    if (keyval(-9) > 1 || (mouse && mouse->clicks) || enter_space_or_use()) break;
    // Runs while paused as well; the pause holds back AdvanceSlice alone.
    UpdateSliceVars(animated, true);
    if (!paused) AdvanceSlice(animated);
    int32_t ticks = get_tickcount();
    const XYPair page = editor_page_size();
    drawhighlightbox(vpage, -2, ticks, 0, 0, page.w, page.h);
    DrawSlice(copy, vpage);
    edgeprint("Enter/Esc/Click exit, P pause", 4, page.h - 2 - 10, uilook[1], vpage);
    setvispage(vpage);
    autosnap_checkpoint();
    dowait();
  }
  // Both ways out after the frame rate was changed set it back to 55, and this one frees the copy
  // as well. A new early return in between would have to do the same.
  DeleteSlice(&copy, 0);
  set_animation_framerate(55);
}

bool toggle_32bit_color() {
  if (with_32bit_vpages()) {
    switch_to_8bit_vpages();
    sliceedit_prompts.overlay_message("Switched to 8-bit color", 1.2);
  } else {
    switch_to_32bit_vpages();
    sliceedit_prompts.overlay_message("Switched to 32-bit color", 1.2);
  }
  // Asks for the mode again after the switch, so the result is the depth now in use, not the one
  // before.
  return with_32bit_vpages();
}

XYPair editor_page_size() {
  Frame* f = vpage_frame(vpage);
  return f ? XYPair{f->w, f->h} : get_resolution();
}
