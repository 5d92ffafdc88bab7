// The detail editor's rows of each slice type's own settings, and the
// caption functions they use.
#include <string>

#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/numformat.h"
#include "core/shared_misc.h"
#include "core/textcodes.h"
#include "game/static_tables.h"
#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/spriteset.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_tools.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/grid_slice.h"
#include "slices/types/layout_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/map_slice.h"
#include "slices/types/panel_slice.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"



// The module frame-id variable of the " Frame ID: " row.
int32_t slice_detail_frame_id = 0;
// While this is set, sprite_rows leaves slice_detail_frame_id as typed instead of reloading it
// from the sprite.
bool slice_detail_frame_id_editing = false;

namespace {

// Indexed by rotozoom_smooth. The bounds test and the 0 to 2 limits of the Smoothing row in
// sprite_rows have to follow the length of this array.
const char* const smoothing_names[3] = {"None", "Smooth", "Smoother (scale_surface)"};
// The position in the array is the stored d_type, so 0 is "Random scatter" and 17 is "Blip".
// Reordering would rename existing values. A new entry also needs the test in dissolve_type_name
// and the row limit of 17 raised.
const char* const dissolve_names[18] = {
    "Random scatter", "Crossfade", "Diagonal Vanish", "Sink into Ground", "Squash", "Melt",
    "Vaporize", "Phase out", "Squeeze", "Shrink", "Flicker", "Shrink to Center", "Fade",
    "Ghostly fade", "Fade to white", "Puff", "Fade up", "Blip"};

// The int parameter lets flag fields edited as erBool and those edited as erByteBool share one
// caption function.
std::string yes_no(int flag) { return yes_or_no_text(flag, "YES", "NO"); }

// An index past the end of gen reads as 0, so a short gen gives a row an upper limit of 0 instead
// of an out-of-range read.
int gen_word(size_t index) { return index < gen.size() ? gen[index] : 0; }


// Rows are bound to the address of the field they edit, so the slice's data must stay alive as
// long as the rows are used. Which rows appear depends on the current border kind and
// translucency, so a change to either calls for building the list again. A slice without rectangle
// data gets no rows.
void rectangle_rows(SliceDetailRows& rows, Slice* slice) {
  RectangleSliceData* d = GetRectangleSliceData(slice);
  if (!d) return;
  // -1 stands for no style and shows as "None (custom)"; a style of 3 shows as "3".
  rows.add(" Style: " + int_text_unless(d->style, "None (custom)", -1), "rect_style", erInt,
           &d->style, -1, 14, actRestyle);
  // The colour limits take in both kinds of number that color_value_text knows: 1 to 255 for plain
  // colours and -60 to -1 for UI colours.
  rows.add("  Background color: " + color_value_text(d->bgcol, "0"), "rect_bg", erInt, &d->bgcol,
           -60, 255, actColorBrowser | actCustomStyle);
  rows.add("  Foreground (line) color: " + color_value_text(d->fgcol, "0"), "rect_fg", erInt,
           &d->fgcol, -60, 255, actColorBrowser | actCustomStyle);
  rows.add(std::string("  Border type: ") + (d->use_raw_box_border ? "Spriteset" : "Box Style/Line/None"),
           "rect_use_raw_box_border", erByteBool, &d->use_raw_box_border, -1, 0, actCustomStyle);
  // Just the border field in use gets a row. The other keeps its stored number, which shows again
  // when the border type is switched back.
  if (d->use_raw_box_border) {
    rows.add("   Raw spriteset: " + std::to_string(d->raw_box_border), "rect_raw_box_border", erInt,
             &d->raw_box_border, 0, gen_word(83), actBorderBrowser);
  } else {
    // Negative border numbers are valid here, down to -2, so the row's reset value is set to -1
    // explicitly.
    const std::string border = BorderCaptions.at_or_number(d->border);
    rows.add("   Border style: " + border, "rect_border", erInt, &d->border, -2, 14, actCustomStyle)
        .reset = -1;
  }
  rows.add(" Translucency: " + TransCaptions.at_or_number(d->translucent), "rect_trans", erInt,
           &d->translucent, 0, 3);
  // Fuzzy and blend share fuzzfactor under different labels: a value of 50 reads as "Fuzziness:
  // 50%" in one mode and "Opacity: 50%" in the other. Changing the mode therefore carries the
  // number over.
  if (d->translucent == transFuzzy) {
    rows.add("  Fuzziness: " + std::to_string(d->fuzzfactor) + "%", "rect_fuzzfact", erInt,
             &d->fuzzfactor, 0, 99);
    rows.add("  Fuzzy zoom: " + std::to_string(d->fz_zoom), "rect_fuzzzoom", erInt, &d->fz_zoom, 1,
             10000);
    rows.add("  Stationary pattern: " + yes_no(d->fz_stationary), "rect_fuzz_stationary",
             erByteBool, &d->fz_stationary, -1, 0);
  } else if (d->translucent == transBlend) {
    rows.add("  Opacity: " + std::to_string(d->fuzzfactor) + "%", "rect_transfact", erInt,
             &d->fuzzfactor, 0, 99);
  }
}

// The sprite type decides the first half of the rows: type -1 shows an asset file or raw frame,
// the others show a spriteset record with its palette and frame. Rotation, zoom and scaling are
// added for privileged editors alone.
void sprite_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  SpriteSliceData* d = GetSpriteSliceData(slice);
  if (!d) return;
  // Type -1 can be chosen only when collection_kind is -1. In other collections the lower limit is
  // 0, although a sprite that already has type -1 still gets its asset rows below.
  rows.add(std::string(" Type: ") + sprite_type_info(d->spritetype).name, "sprite_type", erInt,
           &d->spritetype, editor.collection_kind == -1 ? -1 : 0, 10, actSpriteRefresh);
  if (d->spritetype == -1) {
    // The file name is optional, so its presence is tested before its text. A sprite of type -1
    // without a name gets a plain description of its frame with no field to edit.
    if (d->assetfile && !d->assetfile->empty()) {
      rows.add(" Asset file: " + *d->assetfile, "sprite_asset", erString, &*d->assetfile, 0, 1024,
               actImportAsset | actSpriteRefresh);
    } else {
      rows.add(" Raw Frame: " + frame_describe(d->source), "");
    }
    if (editor.privileged)
      rows.add("  Load as 32bit Frame: " + yes_no(d->load_asset_as_32bit), "sprite_32bit_asset",
               erBool, &d->load_asset_as_32bit, -1, 0, actSpriteRefresh);
  } else {
    // The upper limit comes from the sprite type, so the same record number may be valid for one
    // type and too high for another.
    rows.add(" Spriteset: " + std::to_string(d->record), "sprite_rec", erInt, &d->record, 0,
             sprite_type_max_record(sprite_type_info(d->spritetype)),
             actSpriteBrowser | actSpriteRefresh);
    if (d->paletted)
      rows.add(" Palette: " + int_text_unless(d->pal, "default", -1), "sprite_pal", erInt, &d->pal,
               -1, gen_word(38), actSpriteRefresh)
          .reset = -1;
    // A sprite with one frame gets neither frame row. With four frames the frame number runs from
    // 0 to 3.
    const int frames = sprite_slice_num_frames(d, slice);
    if (frames > 1) {
      rows.add(" Frame: " + std::to_string(d->frame), "sprite_frame", erInt, &d->frame, 0, frames - 1);
      // While it is being edited the row keeps the typed or stepped id, even
      // one that no frame has (shown as disabled), so the next digit or step
      // goes on from it; elsewhere it follows the sprite's frame.
      std::string caption = " Frame ID: ";
      if (slice_detail_frame_id_editing) {
        editor.force_refresh = -1;
        // A negative index means that no frame has the typed id. The colour code goes into the
        // caption ahead of the number, so it is the number that changes colour.
        if (sprite_slice_frameid_index(d, slice, slice_detail_frame_id, true) < 0)
          caption += fgcol_text_or_code(uilook[5], "");
      } else {
        // The variable is shared by all sprite slices, so it is loaded again from this one;
        // otherwise the row could show the id of a slice edited earlier.
        slice_detail_frame_id = sprite_slice_frameid(d, slice);
      }
      rows.add(caption + std::to_string(slice_detail_frame_id), "sprite_frameid", erInt,
               &slice_detail_frame_id, 0, 9999, actFrameId);
    }
  }
  rows.add(" Transparent: " + yes_no(d->trans), "sprite_trans", erBool, &d->trans, -1, 0,
           actSpriteRefresh);
  // Map slices use the same blending rows, called from slice_edit_type_rows.
  slice_edit_drawopts_rows(rows, editor, d->drawopts);
  if (editor.privileged) {
    rows.add(" Rotation: " + std::to_string(d->rotate) + " degrees", "sprite_rotate", erInt,
             &d->rotate, 0, 359, actSpriteRefresh);
    // The limits are in percent while the field holds a factor, where 1.0 is the unzoomed size
    // tested below.
    rows.add(" Zoom: " + slice_detail_percent_caption(&d->zoom), "sprite_zoom", erSinglePercent, &d->zoom,
             -2000, 2000, actSpriteRefresh);
    // Smoothing is offered once the sprite is turned or zoomed: rotation 0 with zoom 1.0 hides the
    // row, rotation 90 shows it.
    if (d->rotate != 0 || d->zoom != 1.0f) {
      std::string text = "  Smoothing: ";
      // The stored number may lie outside the names, so it is checked before indexing. A value of
      // 5 shows as "Invalid value 5", and the row is still added so that it can be changed.
      if (d->rotozoom_smooth >= 0 && d->rotozoom_smooth < 3) {
        text += smoothing_names[d->rotozoom_smooth];
      } else {
        text += "Invalid value " + std::to_string(d->rotozoom_smooth);
      }
      // The note appears for a nonzero setting while the video pages are not 32-bit; the setting
      // itself is kept.
      if (d->rotozoom_smooth != 0 && !with_32bit_vpages()) text += " (ignored: Ctrl-3 to switch to 24bit)";
      rows.add(text, "sprite_smooth_rotozoom", erInt, &d->rotozoom_smooth, 0, 2, actSpriteRefresh);
    }
  }
  rows.add(" Flip horiz.: " + yes_no(d->flipHoriz), "sprite_flip", erBool, &d->flipHoriz, -1, 0);
  rows.add(" Flip vert.: " + yes_no(d->flipVert), "sprite_flip", erBool, &d->flipVert, -1, 0);
  rows.add(" Dissolving: " + yes_no(d->dissolving), "sprite_dissolve", erByteBool, &d->dissolving, -1, 0);
  // The dissolve settings are hidden while no dissolve runs, but their fields are not cleared.
  if (d->dissolving) {
    rows.add("  Type: " + dissolve_type_name(d->d_type), "sprite_d_type", erInt, &d->d_type, 0, 17);
    // -1 selects the default time, and the caption works it out from the current size with
    // whole-number division: a 45 by 20 slice gives 65 / 10 = 6 ticks.
    rows.add("  Over num. ticks: " +
                 int_text_unless(d->d_time,
                                 "Default (W+H)/10=" + std::to_string((slice->Width + slice->Height) / 10),
                                 -1),
             "sprite_d_time", erInt, &d->d_time, -1, 999999);
    rows.add("  Current tick: " + std::to_string(d->d_tick), "sprite_d_tick", erInt, &d->d_tick, 0, 999999);
    rows.add("  Backwards: " + yes_no(d->d_back), "sprite_d_back", erByteBool, &d->d_back, -1, 0);
  }
  if (editor.privileged)
    rows.add(" Scaled: " + yes_no(d->scaled), "sprite_scaled", erBool, &d->scaled, -1, 0,
             actSpriteRefresh);
}

// The text row edits the slice's string in place. The background and alignment rows depend on the
// outline and wrap flags, so toggling either changes the number of rows.
void text_rows(SliceDetailRows& rows, Slice* slice) {
  TextSliceData* d = GetTextSliceData(slice);
  if (!d) return;
  rows.add(" Text: " + d->s, "text_text", erText, &d->s, 0, 128000);
  // Colour 0 means something different in each row, hence the different words for zero: "Default"
  // for the text and "Transparent" for the background.
  rows.add(" Color: " + color_value_text(d->col, "Default"), "text_color", erInt, &d->col, -60, 255,
           actColorBrowser);
  // An outlined text has no background colour row; bgcol keeps its value meanwhile.
  if (!d->outline)
    rows.add(" Background color: " + color_value_text(d->bgcol, "Transparent"), "text_bg", erInt,
             &d->bgcol, -60, 255, actColorBrowser);
  rows.add(" Outline: " + yes_no(d->outline), "text_outline", erBool, &d->outline, -1, 0);
  rows.add(" Wrap: " + yes_no(d->wrap), "text_wrap", erBool, &d->wrap, -1, 0);
  if (d->wrap)
    rows.add(" Text alignment: " + HorizCaptions.at_or_number(d->row_align), "text_row_alignment", erByte,
             &d->row_align, 0, 2);
}

// The orientation picks the word used in the size captions. The size rows then read on from one
// another: "Primary width: Fixed:", a percentage of the panel width, and "...plus:" a number of
// pixels.
void panel_rows(SliceDetailRows& rows, Slice* slice) {
  PanelSliceData* d = GetPanelSliceData(slice);
  if (!d) return;
  const std::string axis = d->vertical ? "height" : "width";
  rows.add(std::string(" Orientation: ") + (d->vertical ? "Vertical" : "Horizontal"),
           "panel_vertical", erBool, &d->vertical, -1, 0);
  rows.add(" Primary child index is: " + std::to_string(d->primary), "panel_primary", erInt,
           &d->primary, 0, 1);
  rows.add(" Primary " + axis + ": " +
               (d->size_by_child ? "Larger of primary child and:" : "Fixed:"),
           "panel_size_by_child", erBool, &d->size_by_child, -1, 0);
  rows.add("  " + slice_detail_percent_caption(&d->percent) + " of panel " + axis, "panel_percent", erPercent,
           &d->percent, 0, 100);
  rows.add("  ...plus: " + std::to_string(d->pixels) + " pixels", "panel_pixels", erInt, &d->pixels,
           0, 9999);
  rows.add(" Padding between children: " + std::to_string(d->padding), "panel_padding", erInt,
           &d->padding, 0, 9999);
}

// The directions and the justified flag change the wording or presence of later rows, so captions
// must be built from the current values each time.
void layout_rows(SliceDetailRows& rows, Slice* slice) {
  LayoutSliceData* d = GetLayoutSliceData(slice);
  if (!d) return;
  rows.add(" Row grow direction: " + DirectionCaptions.at_or_number(d->dir0), "layout_primary_dir", erInt,
           &d->dir0, 0, 3);
  // No field is bound here, so dir1 cannot be typed or stepped like dir0. A change goes through
  // the actFlipStacking action instead.
  rows.add(" Row-stacking direction: " + DirectionCaptions.at_or_number(d->dir1), "layout_secondary_dir",
           erNone, nullptr, 0, 0, actFlipStacking);
  rows.add(" Justified: " + yes_no(d->justified), "layout_justified", erBool, &d->justified, -1, 0);
  if (d->justified)
    rows.add(" Justify last row: " + yes_no(d->last_row_justified), "layout_last_row_justified",
             erBool, &d->last_row_justified, -1, 0);
  // The caption function gets the direction along with the stored 0 to 2, because the wording of
  // an alignment depends on the axis. Row alignment is paired with dir0 and within-row alignment
  // with dir1.
  rows.add(" Row alignment: " + layout_alignment_caption(d->dir0, d->row_align),
           "layout_row_alignment", erByte, &d->row_align, 0, 2);
  rows.add(" Within-row alignment: " + layout_alignment_caption(d->dir1, d->cell_align),
           "layout_cell_alignment", erByte, &d->cell_align, 0, 2);
  // Layout padding may be negative, down to -9999, unlike the padding of a panel, which starts at
  // 0.
  rows.add(std::string(d->justified ? " Minimum within-row padding: " : " Within-row padding: ") +
               std::to_string(d->padding0),
           "layout_primary_padding", erInt, &d->padding0, -9999, 9999);
  rows.add(" Between-row padding: " + std::to_string(d->padding1), "layout_secondary_padding",
           erInt, &d->padding1, -9999, 9999);
  rows.add(" Min row thickness: " + std::to_string(d->min_breadth), "layout_min_row_breadth", erInt,
           &d->min_breadth, 0, 9999);
  rows.add(" Skip hidden: " + yes_no(d->skip_hidden), "layout_skip_hidden", erBool,
           &d->skip_hidden, -1, 0);
}

}  // namespace

// Examples: 0 gives zero_text, 17 gives "17", -1 gives the caption of UI colour 0 and -60 that of
// UI colour 59. A number outside both ranges is kept visible with a mark, so 300 gives "300(!?)".
std::string color_value_text(int colour, const std::string& zero_text) {
  if (colour == 0) return zero_text;
  if (colour >= 1 && colour <= 255) return std::to_string(colour);
  if (colour >= -60 && colour <= -1) return ui_color_caption(-1 - colour);
  return std::to_string(colour) + "(!?)";
}

// The sentinel is compared for equality only, so with a sentinel of -1 a value of -2 still prints
// as "-2".
std::string int_text_unless(int number, const std::string& text, int sentinel) {
  return number == sentinel ? text : std::to_string(number);
}

// An unknown number is shown rather than used as an index: 18 gives "18 Invalid!".
std::string dissolve_type_name(int value) {
  if (value >= 0 && value < 18) return dissolve_names[value];
  return std::to_string(value) + " Invalid!";
}

// The rows edit opts in place, so it must belong to the slice and not be a temporary copy. With
// blending off, the first row is the whole result.
void slice_edit_drawopts_rows(SliceDetailRows& rows, SliceEditState& editor, DrawOptions& opts) {
  rows.add(std::string(" Blending: ") + (opts.with_blending ? "Enabled" : "Disabled"), "blending",
           erByteBool, &opts.with_blending, -1, 0);
  if (!opts.with_blending) return;
  rows.add("  Opacity: " + slice_detail_percent_caption(&opts.opacity), "opacity", erSinglePercent,
           &opts.opacity, 0, 100);
  rows.add("  Blend mode: " + BlendModeCaptions.at_or_number(opts.blend_mode), "blend_mode", erInt,
           &opts.blend_mode, 0, 2);
  // The dithering choice is stored in gen and so applies to the whole game, not to this slice. The
  // size test covers both the read and the address handed to the row.
  if (!with_32bit_vpages() && gen.size() > 233) {
    // The index of the heading is taken before the row is added, when the caption count equals the
    // position the new row will get.
    const size_t header = rows.captions.size();
    rows.add("  [Global]", "");
    rows.colours[header] = nearest_master_color(232, 232, 232);
    rows.add("   Algorithm: " + DitherCaptions.at_or_number(gen[233]), "blend_algo", erInt, &gen[233], 0, 2);
  }
  if (editor.privileged) {
    // The tint is a packed colour: blue, green, red, alpha in memory.
    uint8_t* tint = reinterpret_cast<uint8_t*>(&opts.tint);
    // Red is the third byte in memory and blue the first. On a little-endian machine a tint of
    // 0xFF204060 shows red 32, green 64 and blue 96. The alpha byte at index 3 gets no row.
    rows.add("  Modulate red: " + std::to_string(tint[2]), "modulate", erByte, &tint[2], 0, 255);
    rows.add("  Modulate green: " + std::to_string(tint[1]), "modulate", erByte, &tint[1], 0, 255);
    rows.add("  Modulate blue: " + std::to_string(tint[0]), "modulate", erByte, &tint[0], 0, 255);
  }
}

// Adds the rows for the slice's own type. A type without a case adds nothing, and neither does a
// slice whose type data is null.
void slice_edit_type_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice) {
  switch (slice->SliceType) {
    case slRectangle:
      rectangle_rows(rows, slice);
      break;
    case slSprite:
      sprite_rows(rows, editor, slice);
      break;
    case slText:
      text_rows(rows, slice);
      break;
    case slMap:
      if (auto* d = static_cast<MapSliceData*>(slice->SliceData))
        slice_edit_drawopts_rows(rows, editor, d->drawopts);
      break;
    case slGrid:
      if (GridSliceData* d = GetGridSliceData(slice)) {
        rows.add(" Rows: " + std::to_string(d->rows), "grid_rows", erInt, &d->rows, 0, 99);
        rows.add(" Columns: " + std::to_string(d->cols), "grid_cols", erInt, &d->cols, 0, 99);
        rows.add(" Show grid: " + yes_no(d->show), "grid_show", erBool, &d->show, -1, 0);
      }
      break;
    case slEllipse:
      if (EllipseSliceData* d = GetEllipseSliceData(slice)) {
        rows.add(" Border color: " + color_value_text(d->bordercol, "Transparent"), "bordercol",
                 erInt, &d->bordercol, -60, 255, actColorBrowser);
        rows.add(" Fill color: " + color_value_text(d->fillcol, "Transparent"), "fillcol", erInt,
                 &d->fillcol, -60, 255, actColorBrowser);
      }
      break;
    case slScroll:
      if (ScrollSliceData* d = GetScrollSliceData(slice)) {
        rows.add(" Style: " + std::to_string(d->style), "scroll_style", erInt, &d->style, 0, 14);
        // A stored 0 lifts the limit, so it is shown in words instead of as a depth of zero.
        rows.add(" Check depth: " + (d->check_depth == 0 ? std::string("No limit") : std::to_string(d->check_depth)),
                 "scroll_check_depth", erInt, &d->check_depth, 0, 99);
      }
      break;
    case slSelect:
      if (SelectSliceData* d = GetSelectSliceData(slice))
        rows.add(" Selected child: " + std::to_string(d->index), "select_index", erInt, &d->index, 0,
                 9999999, actClearSelectOverride);
      break;
    case slPanel:
      panel_rows(rows, slice);
      break;
    case slLayout:
      layout_rows(rows, slice);
      break;
    case slLine:
      if (LineSliceData* d = GetLineSliceData(slice))
        rows.add(" Color: " + color_value_text(d->col, "0"), "line_col", erInt, &d->col, -60, 255,
                 actColorBrowser);
      break;
    default:
      break;
  }
}
