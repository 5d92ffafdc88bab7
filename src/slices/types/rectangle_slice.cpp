// Rectangle slices: record, setters, drawing and the stored keys.
#include "slices/types/rectangle_slice.h"

#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/box_border.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/types/slice_io.h"

namespace {

// Draws a box from a record that holds its own copies of the colours and border. A box style is
// resolved when it is set or loaded: ChangeRectangleSlice and LoadRectangleSlice pass it to
// rectangle_apply_box_style, which copies the entry from boxlook into the record.
// DrawRectangleSlice then reads those copies without looking at the style number, so a later
// change to the table's colours shows only once the style is applied again. Saving a styled box
// stores just the style number in place of the copies.
constexpr int32_t kDefaultFuzzFactor = 50;
// Saving leaves out values equal to these two defaults and loading puts them back, so both sides
// must use the same constants. They also match the initial values in the record.
constexpr int32_t kDefaultFuzzZoom = 1;

// The record of a Rectangle slice, or null after reporting why not. The
// message names the caller, as every slice procedure's null report does.
RectangleSliceData* rect_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slRectangle) {
    report_slice_type_err(slice, slRectangle);
    return nullptr;
  }
  auto* dat = static_cast<RectangleSliceData*>(slice->SliceData);
  // The type can be right while the record is gone, as after DisposeRectangleSlice.
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record of a slice handed to an operation slot; the slot only ever
// holds these operations for Rectangle slices, so only a missing slice or
// record can go wrong.
RectangleSliceData* op_data(Slice* slice) {
  return slice ? static_cast<RectangleSliceData*>(slice->SliceData) : nullptr;
}

}  // namespace

Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slRectangle;
  // The record is copied as it is. A style in dat is not applied here, so the caller must already
  // have filled in the matching colours and border.
  slice->SliceData = new RectangleSliceData(dat);
  slice->Draw = DrawRectangleSlice;
  slice->Dispose = DisposeRectangleSlice;
  slice->Clone = CloneRectangleSlice;
  slice->Save = SaveRectangleSlice;
  slice->Load = LoadRectangleSlice;
  return slice;
}

RectangleSliceData* GetRectangleSliceData(Slice* slice) {
  return rect_data_for(slice, "GetRectangleSliceData");
}

void rectangle_apply_box_style(RectangleSliceData& dat, int32_t style) {
  // The style is used as an index into boxlook, so both ends are checked before anything in the
  // record changes.
  if (style < 0 || style >= static_cast<int32_t>(boxlook.size())) {
    debug("bad rect style " + std::to_string(style));
    return;
  }
  const BoxStyle& look = boxlook[style];
  dat.fgcol = look.edgecol;
  dat.bgcol = look.bgcol;
  // A border number is itself a box style number, so the style doubles as its own border.
  dat.border = style;
  // Drawing prefers the raw border while this flag is set, which would hide the style's border.
  dat.use_raw_box_border = false;
}

// The steps run from general to specific and later ones win. With style 3 and bgcol 20, the record
// first takes all of style 3, then bgcol becomes 20 and style -1: the edge colour and border of
// style 3 remain, but the box no longer counts as styled.
void ChangeRectangleSlice(Slice* slice, int32_t style, int32_t bgcol, int32_t fgcol,
                          int32_t border, int32_t translucent, int32_t fuzzfactor,
                          int32_t raw_box_border) {
  RectangleSliceData* dat = rect_data_for(slice, "ChangeRectangleSlice");
  if (!dat) return;
  // Passing -1 detaches the box from its style and keeps the present colours and border number.
  if (style >= -1) {
    dat->use_raw_box_border = false;
    dat->style = style;
    if (style != -1) rectangle_apply_box_style(*dat, style);
  }
  if (bgcol != -999) {
    dat->bgcol = bgcol;
    dat->style = -1;
  }
  if (fgcol != -999) {
    dat->fgcol = fgcol;
    dat->style = -1;
  }
  if (raw_box_border >= 0) {
    dat->use_raw_box_border = true;
    dat->raw_box_border = raw_box_border;
    dat->style = -1;
  }
  // A raw border of -1 or -2 names no sprite set: it means the plain line or
  // no border, which is what `border` holds, and it overrides the border
  // argument. Otherwise a border given beside a raw border >= 0 wins.
  if (raw_box_border == -1 || raw_box_border == -2) {
    dat->use_raw_box_border = false;
    dat->style = -1;
    dat->border = raw_box_border;
  } else if (border >= -2) {
    // With raw border 7 and border 2, the step above has already stored 7. It stays in the record,
    // but with the flag off the box is drawn with border 2.
    dat->use_raw_box_border = false;
    dat->style = -1;
    dat->border = border;
  }
  // Neither this nor the fuzz factor belongs to a box style, so changing them leaves style alone.
  if (translucent != -1) dat->translucent = translucent;
  // Zero means keep, so a factor of 0 cannot be set through this call.
  if (fuzzfactor > 0) dat->fuzzfactor = fuzzfactor;
}

void DrawRectangleSlice(Slice* slice, int page) {
  RectangleSliceData* dat = op_data(slice);
  if (!dat) {
    debug("DrawRectangleSlice null ptr");
    return;
  }
  // A raw border already names a sprite set, while an ordinary one is a box style number that must
  // be mapped to its set first.
  const int32_t border_set =
      dat->use_raw_box_border ? dat->raw_box_border : box_style_border_set(dat->border);
  const XYPair pos{slice->ScreenX, slice->ScreenY};
  const XYPair size{slice->Width, slice->Height};
  // The fill goes first so that the border lies on top of it.
  drawstyledrect(page, pos, size, dat->translucent, colorcode_to_index(dat->bgcol),
                 dat->fuzzfactor, dat->fz_stationary, dat->fz_zoom);
  Frame* dest = vpage_frame(page);
  // The border routine draws on a frame and not on a page number, so a page without one gets no
  // border.
  if (!dest) return;
  draw_box_border(dest, pos, size, colorcode_to_index(dat->fgcol), border_set, dat->translucent);
}

void DisposeRectangleSlice(Slice* slice) {
  if (!slice) return;
  delete static_cast<RectangleSliceData*>(slice->SliceData);
  // A later call then finds null and deletes nothing.
  slice->SliceData = nullptr;
}

// Both slices need a record beforehand; every field is copied by value, including a raw border
// that is not in use.
void CloneRectangleSlice(Slice* source, Slice* copy) {
  RectangleSliceData* from = op_data(source);
  RectangleSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneRectangleSlice null ptr");
    return;
  }
  *to = *from;
}

void SaveRectangleSlice(Slice* slice, Reload::Node* node) {
  RectangleSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("SaveRectangleSlice null ptr");
    return;
  }
  if (dat->style >= 0) {
    // The colours and border come from the box style as it is when loaded.
    SaveProp(node, "style", dat->style);
  } else {
    // Zero is what loading assumes for a missing colour, so it need not be written.
    if (dat->fgcol != 0) SaveProp(node, "fg", dat->fgcol);
    if (dat->bgcol != 0) SaveProp(node, "bg", dat->bgcol);
    // Only one of the two border keys is written. Loading takes the presence of a raw border of 0
    // or more as the sign that it is in use.
    if (dat->use_raw_box_border) {
      SaveProp(node, "raw_box_border", dat->raw_box_border);
    } else {
      SaveProp(node, "border", dat->border);
    }
  }
  // These keys are written for styled boxes too, since a style supplies only colours and a border.
  if (dat->translucent != 0) SaveProp(node, "trans", dat->translucent);
  if (dat->fuzzfactor != kDefaultFuzzFactor) SaveProp(node, "fuzzfactor", dat->fuzzfactor);
  if (dat->fz_stationary) SavePropBool(node, "fz_stationary", true);
  if (dat->fz_zoom != kDefaultFuzzZoom) SaveProp(node, "fz_zoom", dat->fz_zoom);
}

void LoadRectangleSlice(Slice* slice, Reload::Node* node) {
  RectangleSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadRectangleSlice null ptr");
    return;
  }
  dat->style = static_cast<int32_t>(LoadProp(node, "style", -1));
  dat->fgcol = static_cast<int32_t>(LoadProp(node, "fg", 0));
  dat->bgcol = static_cast<int32_t>(LoadProp(node, "bg", 0));
  dat->border = static_cast<int32_t>(LoadProp(node, "border", -1));
  // Kept in 64 bits until its sign has been tested; a missing key reads as -1 and switches the raw
  // border off.
  const int64_t raw = LoadProp(node, "raw_box_border", -1);
  dat->use_raw_box_border = raw >= 0;
  if (dat->use_raw_box_border) dat->raw_box_border = static_cast<int32_t>(raw);
  dat->translucent = static_cast<int32_t>(LoadProp(node, "trans", 0));
  dat->fuzzfactor = static_cast<int32_t>(LoadProp(node, "fuzzfactor", kDefaultFuzzFactor));
  dat->fz_stationary = LoadPropBool(node, "fz_stationary", false);
  dat->fz_zoom = static_cast<int32_t>(LoadProp(node, "fz_zoom", kDefaultFuzzZoom));
  // Must come last: a styled box is saved without colours or border, so the reads above have just
  // set them to 0, 0 and -1. Applying the style earlier would let those defaults overwrite it.
  if (dat->style >= 0) rectangle_apply_box_style(*dat, dat->style);
}
