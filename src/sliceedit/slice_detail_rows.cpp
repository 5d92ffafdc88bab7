// The rows every slice has in the detail editor, in the order they are shown.
#include <algorithm>
#include <cmath>

#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/shared_misc.h"
#include "core/strutil.h"
#include "core/textcodes.h"
#include "core/typedarray.h"
#include "gfx/animation.h"
#include "gfx/colormatch.h"
#include "debug/script_profiling_report.h"
#include "game/static_tables.h"
#include "sliceedit/extra_data_edit.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"

namespace {

// Builds the detail editor's row list from the slice's present state. slice_edit_detail_rows
// empties the list, adds the top rows and then one header per section, followed by that section's
// rows if its flag in the editor is set. Each row joins a caption, which is a snapshot of the
// value, with a rule that may point straight into the slice. An edit through that pointer
// therefore shows in the caption only after a rebuild, and the rules must not outlive the slice.
// Rows that do not apply are left out, so row numbers shift as values change.
std::string yes_no(int flag) { return yes_or_no_text(flag, "YES", "NO"); }

// The flag for an axis, 1 here and 2 for the vertical one, hides that axis's position, alignment,
// anchor and clamp rows. The width and height rows stay.
bool fills_horizontally(Slice* s) { return slice_editor_axis_flag(s, 1); }
bool fills_vertically(Slice* s) { return slice_editor_axis_flag(s, 2); }

bool special_code_offered(const SliceEditState& editor, int code) {
  return std::any_of(editor.special_codes.begin(), editor.special_codes.end(),
                     [code](const SpecialLookupCode& c) { return c.code == code; });
}

// Drops the separator left over when an animation has no variant: "walk" + " " + "" becomes
// "walk".
std::string rtrim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Adds the rows that stand above the sections and cannot be folded away. What an unprivileged
// editor may not change is still shown, but without a value pointer.
void top_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  rows.add("Slice type: " + SliceTypeName(slice), "slicetype", erNone, nullptr, 0, 0, actChooseType);
  std::string lookup = "Lookup code: " + lookup_code_caption(slice->Lookup, editor.lookup_names);
  // The typing mark goes at the very end, so the text before the first colon, by which the cursor
  // is restored, stays the same.
  if (editor.lookup_typing) lookup += fgcol_text("_", uilook[13]);
  // An unprivileged editor may not replace a negative code unless the code is one of its special
  // codes.
  const bool locked = !editor.privileged && slice->Lookup < 0 &&
                      !special_code_offered(editor, slice->Lookup);
  // A locked row keeps its browser bit, but its null value makes the action handler skip the
  // browser. The lower bound of 0 keeps unprivileged typing out of the negative codes, while a
  // privileged editor can go down to -999999999.
  rows.add(lookup, "lookup", locked ? erNone : erLookup, locked ? nullptr : &slice->Lookup,
           editor.privileged ? -999999999 : 0, 2147483647, actLookupBrowser);
  if (slice->TableSlot) {
    rows.add("Script handle: " + std::to_string(plotslice_handle_of_slot(slice->TableSlot)) +
                 " (slice " + std::to_string(slice->TableSlot) + ")",
             "scripthandle");
  } else {
    rows.add("Script handle: None", "scripthandle");
  }
  if (slice->Context) {
    const std::string info = slice->Context->description();
    if (!info.empty()) rows.add("Info: " + info, "metadata");
  }
  if (editor.privileged) {
    // Yes/no rows carry the bounds -1 and 0, as do the other boolean rows in this file.
    rows.add("Protected: " + yes_no(slice->Protect), "protect", erByteBool, &slice->Protect, -1, 0);
  } else if (slice->Protect) {
    // Here the row is only a notice, shown when the flag is set, with no rule kind and no value to
    // edit.
    rows.add("Protected", "protect");
  }
}

void position_rows(SliceDetailRows& rows, Slice* slice) {
  // A filled axis has no position row. Since X and Y are tested separately, a slice that fills
  // only horizontally still offers Y.
  if (!fills_horizontally(slice))
    rows.add(" X: " + std::to_string(slice->X), "pos", erInt, &slice->X, -9999, 9999, actMove);
  if (!fills_vertically(slice))
    rows.add(" Y: " + std::to_string(slice->Y), "pos", erInt, &slice->Y, -9999, 9999, actMove);
  // Lines alone may have a negative width or height; for other types the size stops at 0.
  const int lower = slice->SliceType == slLine ? -9999 : 0;
  rows.add(" Width: " + std::to_string(slice->Width), "size", erInt, &slice->Width, lower, 9999,
           actResize);
  rows.add(" Height: " + std::to_string(slice->Height), "size", erInt, &slice->Height, lower, 9999,
           actResize);
  if (SliceLegalCoverModes(slice)) {
    std::string text = " Cover children: " + CoverCaptions.at_or_number(slice->CoverChildren);
    // The mode in effect can differ from the stored one. The row edits the stored value and names
    // the effective one beside it only when the two differ, so the user sees why a setting has
    // another result.
    const int effective = slice_editor_flag_bits(slice);
    if (effective != slice->CoverChildren)
      text += " (effectively " + CoverCaptions.at_or_number(effective) + ")";
    rows.add(text, "cover", erByte, &slice->CoverChildren, 0, 3);
  }
  rows.add(" Fill parent: " + yes_no(slice->Fill), "fill", erByteBool, &slice->Fill, -1, 0);
  // The fill type appears only while filling is on, so switching Fill adds or removes this row at
  // the next rebuild.
  if (slice->Fill)
    rows.add("  Fill type: " + FillModeCaptions.at_or_number(slice->FillMode), "fill", erByte,
             &slice->FillMode, 0, 2);
}

void visibility_rows(SliceDetailRows& rows, Slice* slice) {
  rows.add(" Visible: " + yes_no(slice->Visible), "vis", erByteBool, &slice->Visible, -1, 0);
  rows.add(" Clip children: " + yes_no(slice->Clip), "clip", erByteBool, &slice->Clip, -1, 0);
  rows.add(" Template: " + yes_no(slice->Template), "template", erByteBool, &slice->Template, -1, 0);
}

void alignment_rows(SliceDetailRows& rows, Slice* slice) {
  const bool horiz = fills_horizontally(slice), vert = fills_vertically(slice);
  const bool in_layout = slice->Parent && slice->Parent->SliceType == slLayout;
  // If alignment has no effect at all, notes replace the whole section. Both notes appear for a
  // slice that fills both axes inside a layout.
  if ((horiz && vert) || in_layout) {
    if (horiz && vert) rows.add(" (Fill Parent ignores alignment)", "");
    if (in_layout) rows.add(" (Layout children ignore alignment)", "");
    return;
  }
  if (!horiz)
    rows.add(" Align horiz. to: " + HorizCaptions.at_or_number(slice->AlignHoriz), "align", erByte,
             &slice->AlignHoriz, 0, 2);
  if (!vert)
    rows.add(" Align vert.  to: " + VertCaptions.at_or_number(slice->AlignVert), "align", erByte,
             &slice->AlignVert, 0, 2);
  if (!horiz)
    rows.add(" Anchor horiz. at: " + HorizCaptions.at_or_number(slice->AnchorHoriz), "anchor", erByte,
             &slice->AnchorHoriz, 0, 2);
  if (!vert)
    rows.add(" Anchor vert.  at: " + VertCaptions.at_or_number(slice->AnchorVert), "anchor", erByte,
             &slice->AnchorVert, 0, 2);
  // Gathers whether any axis that is shown clamps. A filled axis is not counted, whatever its
  // stored clamp value.
  bool clamped = false;
  if (!horiz) {
    // Clamping is off at 1, not at 0, so the reset value has to be set explicitly. It is set on
    // the returned reference at once, because the rules are kept in a vector and a later add may
    // move them.
    rows.add(" Clamp horiz.: " + clamp_caption(slice->ClampHoriz, false), "clamp", erByte,
             &slice->ClampHoriz, 0, 3)
        .reset = 1;
    clamped |= slice->ClampHoriz != 1;
  }
  if (!vert) {
    rows.add(" Clamp vert.: " + clamp_caption(slice->ClampVert, true), "clamp", erByte,
             &slice->ClampVert, 0, 3)
        .reset = 1;
    clamped |= slice->ClampVert != 1;
  }
  // What to clamp to matters only if something clamps. With ClampHoriz 1 and ClampVert 0 the row
  // appears through the vertical axis; with both at 1 it does not.
  if (clamped)
    rows.add(std::string(" Clamp to: ") + (slice->ClampToScreen ? "Screen" : "Parent"), "clamp",
             erByteBool, &slice->ClampToScreen, -1, 0);
}

void padding_rows(SliceDetailRows& rows, Slice* slice) {
  rows.add(" Top: " + std::to_string(slice->PaddingTop), "padding", erInt, &slice->PaddingTop, -9999, 9999);
  rows.add(" Right: " + std::to_string(slice->PaddingRight), "padding", erInt, &slice->PaddingRight, -9999, 9999);
  rows.add(" Bottom: " + std::to_string(slice->PaddingBottom), "padding", erInt, &slice->PaddingBottom, -9999, 9999);
  rows.add(" Left: " + std::to_string(slice->PaddingLeft), "padding", erInt, &slice->PaddingLeft, -9999, 9999);
}

void sorting_rows(SliceDetailRows& rows, Slice* slice) {
  rows.add(" Auto-sort children: " + AutoSortCaptions.at_or_number(slice->AutoSort), "autosort",
           erByte, &slice->AutoSort, 0, 6);
  // The parent decides whether the sort number counts: only its modes 1 and 6 use it. The row
  // stays editable in the other cases and is just marked (N/A), so a number can be set beforehand.
  const bool applies = slice->Parent && (slice->Parent->AutoSort == 1 || slice->Parent->AutoSort == 6);
  rows.add(std::string(" Custom sort order") + (applies ? "" : " (N/A)") + ": " +
               std::to_string(slice->Sort),
           "sortorder", erInt, &slice->Sort, INT32_MIN, INT32_MAX);
}

// Any negative count reads as "forever", which matches the lower bound of -1 on the velocity tick
// rows.
std::string ticks_text(int ticks) { return ticks < 0 ? "forever" : std::to_string(ticks); }

// Shows velocities and targets only while their tick counts make them count. The action bits on
// the tick rows keep the two kinds of movement apart: velocity ticks clear a target, and the
// target row sets the movement up again through SetSliceTarg.
void movement_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  if (editor.privileged)
    rows.add(" Paused: " + yes_no(slice->Paused), "paused", erByteBool, &slice->Paused, -1, 0);
  rows.add(" Velocity X ticks: " + ticks_text(slice->VelTicks.x), "velocity_ticks", erInt,
           &slice->VelTicks.x, -1, 999999, actStopTarget);
  // Tests for nonzero instead of positive, because -1 runs forever and still needs its velocity
  // row.
  if (slice->VelTicks.x != 0)
    rows.add("  Velocity X: " + std::to_string(slice->Velocity.x), "velocity", erInt,
             &slice->Velocity.x, -999999, 999999);
  rows.add(" Velocity Y ticks: " + ticks_text(slice->VelTicks.y), "velocity_ticks", erInt,
           &slice->VelTicks.y, -1, 999999, actStopTarget);
  if (slice->VelTicks.y != 0)
    rows.add("  Velocity Y: " + std::to_string(slice->Velocity.y), "velocity", erInt,
             &slice->Velocity.y, -999999, 999999);
  rows.add(" Target ticks: " + std::to_string(slice->TargTicks), "target_ticks", erInt,
           &slice->TargTicks, 0, 999999, actRetarget);
  // Target ticks have no "forever" value, so a test for positive is enough here.
  if (slice->TargTicks > 0) {
    rows.add("  Target X: " + std::to_string(slice->Targ.x), "target", erInt, &slice->Targ.x,
             -999999, 999999);
    rows.add("  Target Y: " + std::to_string(slice->Targ.y), "target", erInt, &slice->Targ.y,
             -999999, 999999);
  }
}

void animation_rows(SliceDetailRows& rows, Slice* slice) {
  rows.add(" EXPERIMENTAL! Read F1 help", "animations_experimental");
  // A state may exist without a current animation, so both pointers are checked before the name is
  // read.
  const Animation* anim = slice->AnimState ? slice->AnimState->anim : nullptr;
  if (anim) {
    rows.add(" Current animation: " + rtrim(anim->name + " " + anim->variant), "current_animation",
             erNone, nullptr, 0, 0, actPlayAnimation);
  } else {
    rows.add(" Current animation: (none)", "current_animation", erNone, nullptr, 0, 0,
             actPlayAnimation);
  }
  // Only a set marked slice_specific is counted. Animations from any other set are reported as no
  // custom ones.
  if (slice->AnimSet && slice->AnimSet->slice_specific) {
    rows.add(" Has " + std::to_string(array_length(slice->AnimSet->animations)) +
                 " custom animations",
             "num_custom_animations");
  } else {
    rows.add(" Has no custom animations", "num_custom_animations");
  }
  rows.add(" Preview animations...", "preview_animations", erNone, nullptr, 0, 0,
           actPreviewAnimations);
}

void metadata_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  // Screen positions are given relative to the editor's root slice, or to the screen itself when
  // there is no root.
  const int ox = editor.editor_root ? editor.editor_root->ScreenX : 0;
  const int oy = editor.editor_root ? editor.editor_root->ScreenY : 0;
  // The position is that of the anchor point, not of the left edge. With an anchor offset of 10,
  // ScreenX 150 and a root at 40, the row shows 120.
  rows.add(" Screen X: " + std::to_string(SliceXAnchor(slice) + slice->ScreenX - ox), "screen_pos");
  rows.add(" Screen Y: " + std::to_string(SliceYAnchor(slice) + slice->ScreenY - oy), "screen_pos");
  // The stopwatch's own clock readings are not the slice's drawing; the
  // cost of one is measured once.
  static const double timer_call_overhead = timer_overhead();
  // Just one slice is timed at once, so a slice that is not the timed one shows 0.
  const double measured = timed_slice == slice ? timed_slice_stopwatch.smoothed : 0.0;
  // Never below zero, since a very short measurement can come out smaller than the overhead taken
  // off it. A measured 0.000552 s less an overhead of 0.000002 s leaves 0.00055 s: 550us, or 1.00%
  // of a 55 ms frame.
  const double seconds = std::max(0.0, measured - timer_call_overhead);
  // A game without a tick length (or no game at all) is timed against the
  // default 55 ms tick rather than divided by zero.
  const int frame_ms = gen.size() > 198 && gen[198] > 0 ? gen[198] : 55;
  rows.add(strprintf(" Drawn in %dus (%.2f%% of a frame)",
                     static_cast<int>(std::lround(seconds * 1000000.0)),
                     seconds / (frame_ms / 1000.0) * 100.0),
           "draw_time");
}

}  // namespace

// Zero and negative codes are dealt with first, so the index into lookup_names is positive, and a
// code past the end of the list counts as unnamed. Code 7 named "hp" gives "7 sli:hp", without a
// name "7 sli: (Unnamed)".
std::string lookup_code_caption(int code, const std::vector<std::string>& lookup_names) {
  if (code == 0) return "None";
  if (code < 0) return "[sl:" + SpecialLookupCodeName(code) + "]";
  std::string name;
  if (code < static_cast<int>(lookup_names.size())) name = lookup_names[code];
  return std::to_string(code) + " sli:" + (name.empty() ? " (Unnamed)" : name);
}

// 1 means no clamping and must be caught before the caption lists, which the other values share
// with the alignment rows.
std::string clamp_caption(int value, bool vertical) {
  if (value == 1) return "NO";
  return "to " + (vertical ? VertCaptions.at_or_number(value) : HorizCaptions.at_or_number(value));
}

// The alignment runs across the stacking direction: 0 and 2 take the vertical captions, the others
// the horizontal ones. Flipping the stacking keeps a direction within its pair, so the wording
// does not change.
std::string layout_alignment_caption(int direction, int value) {
  if (direction == 0 || direction == 2) return VertCaptions.at_or_number(value);
  return HorizCaptions.at_or_number(value);
}

void slice_edit_detail_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  rows.clear();
  rows.add("Previous Menu", "detail");
  // Without a slice the menu still has its first row, so the user can leave it.
  if (!slice) return;
  // The flags belong to the editor, not to the slice, so open sections stay open when another
  // slice is edited. They are indexed by the enum and not by the order shown here: moving a
  // section in the menu is harmless, but the header and the test below it must use the same index.
  int32_t* open = editor.section_expanded;
  top_rows(rows, editor, slice);
  slice_edit_section_header(rows, "[Position/Size]", &open[secPositionSize]);
  if (open[secPositionSize]) position_rows(rows, slice);
  // Special and container slices get no type section. For the others the heading carries the
  // type's name and so changes with the type.
  if (slice->SliceType != slSpecial && slice->SliceType != slContainer) {
    slice_edit_section_header(rows, "[" + SliceTypeName(slice) + " settings]", &open[secTypeSettings]);
    if (open[secTypeSettings]) slice_edit_type_rows(rows, editor, slice);
  }
  slice_edit_section_header(rows, "[Visibility]", &open[secVisibility]);
  if (open[secVisibility]) visibility_rows(rows, slice);
  slice_edit_section_header(rows, "[Alignment]", &open[secAlignment]);
  if (open[secAlignment]) alignment_rows(rows, slice);
  slice_edit_section_header(rows, "[Padding]", &open[secPadding]);
  if (open[secPadding]) padding_rows(rows, slice);
  slice_edit_section_header(rows, "[Sorting]", &open[secSorting]);
  if (open[secSorting]) sorting_rows(rows, slice);
  slice_edit_section_header(rows, "[Movement]", &open[secMovement]);
  if (open[secMovement]) movement_rows(rows, editor, slice);
  slice_edit_section_header(rows, "[Animation]", &open[secAnimation]);
  if (open[secAnimation]) animation_rows(rows, slice);
  slice_edit_section_header(rows, "[Metadata]", &open[secMetadata]);
  if (open[secMetadata]) metadata_rows(rows, editor, slice);
  slice_edit_section_header(rows, "[Context Data]", &open[secContextData]);
  if (open[secContextData]) context_data_rows(rows, slice);
  slice_edit_section_header(rows, "[Extra Data]", &open[secExtraData]);
  if (open[secExtraData]) extra_data_rows(rows, slice);
}
