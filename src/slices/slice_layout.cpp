// Screen positions: placing a slice in its support rectangle (alignment,
// anchoring, clamping, fill), refreshing chains and subtrees top down, and
// growing covering slices around their children.
#include "slices/slice_layout.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "backends/display_needs.h"   // declares UpdateSliceTreeRootSize for the display layer
#include "core/needs_game.h"   // vpage
#include "core/needs_script.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout_state.h"
#include "slices/slice_motion.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

// Turns the relative settings of slices into screen rectangles. A refresh climbs to the top of the
// tree and places slices on the way back down through the parent's ChildRefresh, so each one is
// measured against a parent that is already current. Covering sizes travel the other way, from
// child to parent, and are therefore settled before the climb or after the descent into the
// children. Within one placement the order is alignment and anchor, then clamping, then fill,
// which has the last word. The root's size comes from the video page, and the closing checks
// refuse script resizes that covering or filling would overwrite.
Slice* slice_tree_root = nullptr;

namespace slice_layout_state {

// A root size change that no screen has been told about yet.
bool root_size_change_pending = false;

}  // namespace slice_layout_state

using slice_layout_state::root_size_change_pending;

namespace {

// Grid, Panel and Layout slices size themselves from their cells; covering
// would fight them.
bool ignores_cover(const Slice* sl) {
  return sl->SliceType == slGrid || sl->SliceType == slPanel || sl->SliceType == slLayout;
}

bool template_hidden(const Slice* sl) { return sl->Template && !show_templates; }

// An unknown code counts as offset 0, like alignLeft. Halving rounds toward zero, so a length of 7
// has its centre at 3.
int32_t align_offset(uint8_t code, int32_t length) {
  switch (code) {
    case alignLeft: return 0;
    case alignCenter: return length / 2;
    case alignRight: return length;
    default: return 0;
  }
}

// Anchors use the same codes as alignment, measured along the slice's own size instead of the
// support's.
int32_t anchor_offset(uint8_t code, int32_t size) { return align_offset(code, size); }

// Values from slice files can be anything; the cover sums are done wide and
// brought back into range rather than overflowing.
int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// One axis of ClampSliceToRect.
void clamp_axis(int32_t& pos, int32_t size, uint8_t clamp, uint8_t anchor, int32_t start,
                int32_t length) {
  // The position at which the slice's far edge meets the support's: start 10, length 100 and size
  // 30 give 80. It is below start when the slice is larger than the support.
  const int64_t far_limit = static_cast<int64_t>(start) + length - size;
  switch (clamp) {
    case clampNear: pos = std::max(pos, start); break;
    case clampFar: pos = clamp_to_int32(std::min<int64_t>(pos, far_limit)); break;
    case clampBoth:
      // When the slice fits, far_limit is at least start, so the second step cannot undo the
      // first.
      if (size <= length) {
        pos = std::max(pos, start);
        pos = clamp_to_int32(std::min<int64_t>(pos, far_limit));
      } else if (anchor == alignLeft) {
        // A slice too large for the support cannot satisfy both limits, so its anchor picks the
        // edge that stays aligned. An unknown anchor code leaves the position alone.
        pos = start;
      } else if (anchor == alignRight) {
        pos = clamp_to_int32(far_limit);
      } else if (anchor == alignCenter) {
        // Overhang is split evenly: start 0, length 100 and size 140 give -20, which leaves 20
        // pixels outside at each end.
        pos = clamp_to_int32(start + (static_cast<int64_t>(length) - size) / 2);
      }
      break;
    default: break;
  }
}

// What a child needs of its parent's padded length on one axis so that the
// parent covers it.
int64_t cover_need(int32_t pos, int32_t anchor_off, int32_t size, uint8_t align) {
  // The child's near edge, measured from the alignment point in the parent.
  const int64_t left = static_cast<int64_t>(pos) - anchor_off;
  switch (align) {
    // Only the far edge counts here: position 10, anchor offset 0 and size 50 need 60. A near edge
    // left of the padded area adds nothing.
    case alignLeft: return left + size;
    // The alignment point is the parent's far end, so the need is the distance back to the child's
    // near edge: position -10, anchor offset 50 and size 50 put that edge at -60 and need 60.
    case alignRight: return -left;
    // Growth is shared by both sides of the centre, so the longer reach counts double: position
    // 10, anchor offset 20 and size 40 span -10 to 30 and need 60.
    default: return std::max(2 * (left + size), -2 * left);
  }
}

// With no ChildRefresh on the parent, the child keeps its old screen position.
void call_child_refresh(Slice* parent, Slice* child, int index, bool visible_only) {
  if (parent->ChildRefresh) parent->ChildRefresh(parent, child, index, visible_only);
}

}  // namespace

// ---- Offsets -----------------------------------------------------------------

int32_t SliceXAlign(Slice* slice, int32_t support_width) {
  if (!slice) {
    debug("SliceXAlign null ptr");
    return 0;
  }
  return align_offset(slice->AlignHoriz, support_width);
}

int32_t SliceYAlign(Slice* slice, int32_t support_height) {
  if (!slice) {
    debug("SliceYAlign null ptr");
    return 0;
  }
  return align_offset(slice->AlignVert, support_height);
}

int32_t SliceXAnchor(Slice* slice) {
  if (!slice) {
    debug("SliceXAnchor null ptr");
    return 0;
  }
  return anchor_offset(slice->AnchorHoriz, slice->Width);
}

int32_t SliceYAnchor(Slice* slice) {
  if (!slice) {
    debug("SliceYAnchor null ptr");
    return 0;
  }
  return anchor_offset(slice->AnchorVert, slice->Height);
}

int32_t SliceEdgeX(Slice* slice, int edge) {
  if (!slice) {
    debug("SliceEdgeX null ptr");
    return 0;
  }
  // Clamping comes before the narrowing cast; otherwise 257 would wrap to 1 and be taken for the
  // middle. 255 matches no code and gives 0.
  return align_offset(static_cast<uint8_t>(std::clamp(edge, 0, 255)), slice->Width);
}

int32_t SliceEdgeY(Slice* slice, int edge) {
  if (!slice) {
    debug("SliceEdgeY null ptr");
    return 0;
  }
  return align_offset(static_cast<uint8_t>(std::clamp(edge, 0, 255)), slice->Height);
}

RectType SlicePaddedRect(Slice* slice) {
  RectType r;
  if (!slice) return r;
  r.x = clamp_to_int32(int64_t{slice->ScreenX} + slice->PaddingLeft);
  r.y = clamp_to_int32(int64_t{slice->ScreenY} + slice->PaddingTop);
  // Padding larger than the slice gives a negative length: width 10 with 8 on both sides gives -6.
  // Only the int32 range is enforced here.
  r.wide = clamp_to_int32(int64_t{slice->Width} - slice->PaddingLeft - slice->PaddingRight);
  r.high = clamp_to_int32(int64_t{slice->Height} - slice->PaddingTop - slice->PaddingBottom);
  return r;
}

// ---- Placement ------------------------------------------------------------------

void ClampSliceToRect(Slice* slice, const RectType& support) {
  if (!slice) return;
  clamp_axis(slice->ScreenX, slice->Width, slice->ClampHoriz, slice->AnchorHoriz, support.x,
             support.wide);
  clamp_axis(slice->ScreenY, slice->Height, slice->ClampVert, slice->AnchorVert, support.y,
             support.high);
}

void PositionSliceInRect(Slice* slice, const RectType& support) {
  if (!slice) return;
  // For example, support x 20 and width 200, X 5, and a slice 50 wide with centre alignment and
  // anchor give 20 + 5 + 100 - 25 = 100. The first term is 64-bit, so the whole sum is done wide.
  slice->ScreenX = clamp_to_int32(int64_t{support.x} + slice->X + SliceXAlign(slice, support.wide) -
                                  SliceXAnchor(slice));
  slice->ScreenY = clamp_to_int32(int64_t{support.y} + slice->Y + SliceYAlign(slice, support.high) -
                                  SliceYAnchor(slice));

  if (slice->ClampHoriz != clampNone || slice->ClampVert != clampNone) {
    // A parentless slice sits in the support rectangle of the screen itself.
    if (slice->ClampToScreen && slice->Parent) {
      // The topmost ancestor of the slice's own tree serves as the screen. Its cached position is
      // read, so ancestors have to be placed before this slice.
      Slice* top = slice->Parent;
      while (top->Parent) top = top->Parent;
      ClampSliceToRect(slice, SlicePaddedRect(top));
    } else {
      ClampSliceToRect(slice, support);
    }
  }

  // Fill runs last and replaces both position and size, so X, alignment and clamping have no
  // effect on a filled axis. The size is stored in the slice and remains there if Fill is later
  // turned off.
  if (slice->Fill) {
    const bool horiz = slice->FillMode == sliceFillFull || slice->FillMode == sliceFillHoriz;
    const bool vert = slice->FillMode == sliceFillFull || slice->FillMode == sliceFillVert;
    if (horiz) {
      slice->ScreenX = support.x;
      slice->Width = support.wide;
    }
    if (vert) {
      slice->ScreenY = support.y;
      slice->Height = support.high;
    }
  }
}

void DefaultChildRefresh(Slice* parent, Slice* child, int, bool visibleonly) {
  if (!child || !parent) {
    debug("DefaultChildRefresh null ptr");
    return;
  }
  if (visibleonly && !child->Visible) return;
  PositionSliceInRect(child, SlicePaddedRect(parent));
}

void ApplyCoverChildren(Slice* slice) {
  if (!slice) return;
  // Starting from 0 means that without a child to count, the slice shrinks to its padding alone.
  int64_t need_h = 0, need_v = 0;
  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
    if (!ch->Visible || template_hidden(ch)) continue;
    const bool fills_h = ch->Fill && (ch->FillMode == sliceFillFull || ch->FillMode == sliceFillHoriz);
    const bool fills_v = ch->Fill && (ch->FillMode == sliceFillFull || ch->FillMode == sliceFillVert);
    // A filling child takes its length from this slice; counting it would stop the slice from ever
    // shrinking again.
    if (!fills_h)
      need_h = std::max(need_h, cover_need(ch->X, SliceXAnchor(ch), ch->Width, ch->AlignHoriz));
    if (!fills_v)
      need_v = std::max(need_v, cover_need(ch->Y, SliceYAnchor(ch), ch->Height, ch->AlignVert));
  }

  // Work on a copy: the slice's own CoverChildren setting must survive the masking below.
  uint8_t cover = slice->CoverChildren;
  // A filling slice's size on the filled axis belongs to its parent.
  if (slice->Fill) {
    // A slice that fills vertically can still cover horizontally, so only that bit is kept, and
    // the reverse holds for a horizontal fill.
    if (slice->FillMode == sliceFillVert) cover &= coverHoriz;
    else if (slice->FillMode == sliceFillHoriz) cover &= coverVert;
    else cover = 0;
  }
  // Paddings of 4 and 4 around a need of 60 give 68. Negative paddings cannot push the size below
  // 0.
  if (cover & coverHoriz)
    slice->Width = clamp_to_int32(
        std::max<int64_t>(0, int64_t{slice->PaddingLeft} + slice->PaddingRight + need_h));
  if (cover & coverVert)
    slice->Height = clamp_to_int32(
        std::max<int64_t>(0, int64_t{slice->PaddingTop} + slice->PaddingBottom + need_v));
}

// ---- Refreshing ---------------------------------------------------------------------

void RefreshSliceScreenPos(Slice* slice, bool autosort) {
  if (!slice) return;
  // Covering comes before the climb because the parent may cover in turn and needs this slice's
  // new size. Sizes are thus settled from the bottom up before positions are set from the top
  // down.
  if (slice->CoverChildren && !ignores_cover(slice)) ApplyCoverChildren(slice);

  Slice* parent = slice->Parent;
  if (parent) {
    RefreshSliceScreenPos(parent, autosort);
  } else {
    parent = slice_tree_root;
    // The root itself has nothing to stand in its place: placing it in its
    // own padded area would move it by its padding on every refresh. It
    // stands in its own area at the origin, so that a root that fills keeps
    // the page size it was given rather than shrinking to nothing.
    if (parent == slice) {
      PositionSliceInRect(slice, RectType{0, 0, slice->Width, slice->Height});
      return;
    }
    if (!parent) {
      PositionSliceInRect(slice, RectType{});
      return;
    }
  }
  // Sorting precedes ChildrenRefresh, so a parent that arranges its children as a group sees them
  // in their final order.
  if (autosort && parent->AutoSort) AutoSortChildren(parent);
  if (parent->ChildrenRefresh) parent->ChildrenRefresh(parent);
  // Visibility is not asked for here, so a hidden slice also gets a current position.
  call_child_refresh(parent, slice, -1, false);
}

void RefreshSliceScreenPosChain(Slice* slice, bool autosort) {
  RefreshSliceScreenPos(slice, autosort);
}

// The false is passed on to every ancestor, so no list of siblings is reordered on the way.
void RefreshSliceScreenPosUnsorted(Slice* slice) { RefreshSliceScreenPos(slice, false); }

void RefreshDescendantsScreenPos(Slice* slice, bool autosort, bool visible_only) {
  if (!slice) return;
  // Sorting must come before the loop below, since the index handed to ChildRefresh follows the
  // sibling order.
  if (autosort && slice->AutoSort) AutoSortChildren(slice);
  if (slice->ChildrenRefresh) slice->ChildrenRefresh(slice);

  int index = 0;
  for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
    if (template_hidden(ch)) continue;
    // Hidden templates use up no index but invisible children do: a shown child, a hidden template
    // and another shown child get 0, none and 1.
    call_child_refresh(slice, ch, index++, visible_only);
    // The child is placed just above, before this descent, because its own children are measured
    // from its new rectangle.
    if (!visible_only || ch->Visible) RefreshDescendantsScreenPos(ch, autosort, visible_only);
  }

  // Covering waits until the descent is done, because children that cover or fill may have changed
  // size during it.
  if (slice->CoverChildren && !ignores_cover(slice)) {
    const int32_t old_w = slice->Width, old_h = slice->Height;
    ApplyCoverChildren(slice);
    if (slice->Width != old_w || slice->Height != old_h) {
      // The children were placed in the old size; place them once more.
      int before = 0;
      for (Slice* ch = slice->FirstChild; ch; ch = ch->NextSibling) {
        call_child_refresh(slice, ch, before, visible_only);
        // Counting this way gives shown children the same index as in the first pass.
        if (!template_hidden(ch)) ++before;
      }
    }
  }
}

void RefreshSliceTreeScreenPos(Slice* slice, bool autosort, bool visible_only) {
  if (!slice) return;
  // The chain goes first: the descent starts from the slice's own screen rectangle and does not
  // refresh it.
  RefreshSliceScreenPosChain(slice, autosort);
  RefreshDescendantsScreenPos(slice, autosort, visible_only);
}

// ---- Settings --------------------------------------------------------------------------

void RealignSlice(Slice* slice, int align_h, int align_v, int anchor_h, int anchor_v) {
  if (!slice) {
    debug("SliceRealign null ptr");
    return;
  }
  if (align_h != 127) slice->AlignHoriz = static_cast<uint8_t>(align_h);
  if (align_v != 127) slice->AlignVert = static_cast<uint8_t>(align_v);
  if (anchor_h != 127) slice->AnchorHoriz = static_cast<uint8_t>(anchor_h);
  if (anchor_v != 127) slice->AnchorVert = static_cast<uint8_t>(anchor_v);
}

void CenterSlice(Slice* slice) { RealignSlice(slice, 1, 1, 1, 1); }

int SliceResizable(Slice* slice) {
  if (!slice) return 0;
  switch (slice->SliceType) {
    case slSpecial:
    case slContainer:
    case slRectangle:
    case slGrid:
    case slEllipse:
    case slScroll:
    case slSelect:
    case slPanel:
    case slLayout:
    case slLine: return -1;
    case slText: {
      // Resizable only while the text wraps at the slice's width.
      auto* text = static_cast<TextSliceData*>(slice->SliceData);
      // Text without data counts as not resizable.
      return text && text->wrap ? -1 : 0;
    }
    case slSprite: {
      // Resizable only while the image is scaled to the slice's size.
      SpriteSliceData* sprite = sprite_slice_data_of(slice);
      return sprite && sprite->scaled ? -1 : 0;
    }
    case slMap: return 0;
    default:
      showbug("SliceResizable needs to be updated for type " + std::to_string(slice->SliceType));
      return 0;
  }
}

int SliceLegalCoverModes(Slice* slice) {
  if (!slice) return 0;
  if (ignores_cover(slice)) return 0;
  // Covering writes Width and Height, so a slice whose size cannot be set gets no cover modes.
  // Text that does not wrap ends here with 0.
  if (!SliceResizable(slice)) return 0;
  // A wrapping Text slice may only cover horizontally; the others take both.
  if (slice->SliceType == slText) return coverHoriz;
  return coverFull;
}

void SliceClamp(Slice* slice, Slice* outer) {
  if (!slice || !outer) return;
  // Placement overwrites the position on a filled axis, so a shift stored in X or Y would be lost
  // there.
  if (slice->Fill) {
    report_error_popup("Cannot clamp/move slices set to Fill Parent", errError, "", slice);
    return;
  }
  // Both chains are refreshed because the shift compares cached screen positions.
  RefreshSliceScreenPosChain(slice);
  RefreshSliceScreenPosChain(outer);
  // Too big to fit: the left/top edge is kept inside, so the far edge is
  // handled first and the near edge corrects it.
  auto shift = [](int32_t pos, int32_t size, int32_t opos, int32_t osize) {
    int64_t d = 0;
    // With an outer range of 0 to 100, a slice at 90 of size 30 sticks out by 20 and moves by -20.
    // One at 0 of size 150 would first move by -50, and the near edge then brings that back to 0.
    const int64_t far_excess = int64_t{pos} + size - (int64_t{opos} + osize);
    if (far_excess > 0) d = -far_excess;
    if (pos + d < opos) d = int64_t{opos} - pos;
    return d;
  };
  // The shift goes into X and not ScreenX, which the next refresh computes anew; until then the
  // screen position is the old one.
  slice->X = clamp_to_int32(slice->X + shift(slice->ScreenX, slice->Width, outer->ScreenX, outer->Width));
  slice->Y = clamp_to_int32(slice->Y + shift(slice->ScreenY, slice->Height, outer->ScreenY, outer->Height));
}

// ---- Sizes from pages -------------------------------------------------------------------

int UpdateSliceSizeFromPage(Slice* slice, int page) {
  if (!slice) return 0;
  Frame* fr = vpage_frame(page);
  if (!fr) {
    debug("UpdateSliceSizeFromPage: no video page " + std::to_string(page));
    return 0;
  }
  const bool changed = slice->Width != fr->w || slice->Height != fr->h;
  slice->Width = fr->w;
  slice->Height = fr->h;
  return changed ? -1 : 0;
}

int UpdateSliceTreeRootSize(bool clear) {
  if (slice_tree_root) {
    // With no frame for the page the root keeps its size, but a change still pending is reported
    // below.
    if (Frame* fr = vpage_frame(vpage)) {
      if (slice_tree_root->Width != fr->w || slice_tree_root->Height != fr->h) {
        slice_tree_root->Width = fr->w;
        slice_tree_root->Height = fr->h;
        root_size_change_pending = true;
      }
    }
  }
  // A change seen without clear is returned as -1 again on later calls; the first call with clear
  // also returns -1, and the one after it 0 unless the size changed again.
  const int result = root_size_change_pending ? -1 : 0;
  if (clear && result) root_size_change_pending = false;
  return result;
}

Slice* resizable_slice_or_refusal(Slice* slice, bool width_stays, bool height_stays) {
  if (!slice) return nullptr;
  const std::string refused = "can't be resized";
  if (!SliceResizable(slice)) {
    slice_error(slice, refused + (slice->SliceType == slText ? ", unless wrap is enabled" : ", due to its type"),
                errError);
    return nullptr;
  }
  // Covering recomputes its axis on the next refresh, so a size set there would not last. The
  // other axis may still change.
  if (((slice->CoverChildren & coverHoriz) && !width_stays) ||
      ((slice->CoverChildren & coverVert) && !height_stays)) {
    slice_error(slice, refused + " while Covering Children", errShowInfo);
    return nullptr;
  }
  if (slice->Fill) {
    // A filled axis has to be the one the command leaves alone. A mode above sliceFillVert fills
    // neither axis in PositionSliceInRect, so nothing is refused for it.
    const bool ok = (slice->FillMode == sliceFillHoriz && width_stays) ||
                    (slice->FillMode == sliceFillVert && height_stays) ||
                    (slice->FillMode == sliceFillFull && width_stays && height_stays) ||
                    slice->FillMode > sliceFillVert;
    if (!ok) {
      slice_error(slice, refused + " while Filling Parent", errShowInfo);
      return nullptr;
    }
  }
  return slice;
}

Slice* get_resizable_slice(int32_t handle, bool width_stays, bool height_stays) {
  // A handle that gives no slice passes through as null, and the checks add no message of their
  // own.
  return resizable_slice_or_refusal(get_handle_slice_quick(handle, errError), width_stays,
                                    height_stays);
}

