// Slice properties by name: the name table, the properties every slice has,
// and the blending properties of draw options records. The type properties
// are in slice_props_types.cpp.
#include "slices/slice_props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/debuglog.h"
#include "gfx/drawopts.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_props_internal.h"
#include "slices/slice_props_state.h"
#include "storage/reload.h"

using slice_props::in_range;
using slice_props::int_value;
using slice_props::set_flag;
using slice_props::to_i32;

namespace slice_props_state {

extern constexpr std::array<const char*, propCount> kPropNames = {
    "x", "y", "screen_x", "screen_y", "w", "h", "cover", "fill", "fillmode", "vis", "paused", "clip",
    "alignh", "alignv", "anchorh", "anchorv", "clamph", "clampv", "clamptoscreen", "padt", "padr",
    "padb", "padl",
    "autosort", "sort", "lookup", "vtickx", "vx", "vticky", "vy", "ttick", "tx", "ty",
    "LAST GENERIC PROP",
    "frame", "frameid", "sprtype", "rec", "pal", "trans", "fliph", "flipv", "dissolving", "d_type",
    "d_time", "d_tick", "d_back",
    "style", "border", "raw_box_border", "translucent", "fuzzfactor", "fz_zoom", "fz_stationary",
    "col", "s", "bgcol", "outline", "wrap",
    "rows", "cols", "show", "check_depth", "index",
    "vertical", "primary", "percent", "pixels", "padding",
    "dir0", "dir1", "justified", "last_row_justified", "skip_hidden", "row_align", "cell_align",
    "padding1", "min_breadth",
    "blending", "opacity", "blend_mode", "mod_r", "mod_g", "mod_b",
};

}  // namespace slice_props_state

using slice_props_state::kPropNames;

namespace {

// Velocities and tick counts are kept within six digits so that a stray
// value cannot make the motion arithmetic overflow.
constexpr int64_t kMaxMotion = 999999;

const std::unordered_map<std::string, int>& prop_index_table() {
  static const std::unordered_map<std::string, int> table = [] {
    std::unordered_map<std::string, int> t;
    for (int i = 0; i < propCount; ++i) t.emplace(kPropNames[i], i);
    return t;
  }();
  return table;
}

// The fill and cover corrections after the width or height of a slice was
// set directly: a size given by hand cannot also come from the parent or
// the children on that axis.
void width_edited(Slice* sl) {
  if (sl->Fill) {
    if (sl->FillMode == sliceFillHoriz) {
      sl->Fill = 0;
      sl->X = 0;
    } else if (sl->FillMode == sliceFillFull) {
      sl->FillMode = sliceFillVert;
      sl->X = 0;
    }
  }
  sl->CoverChildren &= static_cast<uint8_t>(~coverHoriz);
  // A Line's size is the vector to its far end, so it may point left.
  if (sl->SliceType != slLine && sl->Width < 0) sl->Width = 0;
}

void height_edited(Slice* sl) {
  if (sl->Fill) {
    if (sl->FillMode == sliceFillVert) {
      sl->Fill = 0;
      sl->Y = 0;
    } else if (sl->FillMode == sliceFillFull) {
      sl->FillMode = sliceFillHoriz;
      sl->Y = 0;
    }
  }
  sl->CoverChildren &= static_cast<uint8_t>(~coverVert);
  if (sl->SliceType != slLine && sl->Height < 0) sl->Height = 0;
}

// A byte field that only takes codes lo..hi.
void set_code(uint8_t& field, int64_t v, int64_t hi) {
  if (in_range(v, 0, hi)) field = static_cast<uint8_t>(v);
}

// Velocity on one axis: a velocity given to a slice standing still on that
// axis moves it without end, which also ends a timed move.
void set_velocity(Slice* sl, int32_t& velocity, int32_t& vel_ticks, int64_t v) {
  velocity = to_i32(std::clamp(v, -kMaxMotion, kMaxMotion));
  if (vel_ticks == 0) {
    vel_ticks = -1;
    sl->TargTicks = 0;
  }
}

void set_vel_ticks(Slice* sl, int32_t& vel_ticks, int64_t v) {
  sl->TargTicks = 0;
  vel_ticks = v < 0 ? -1 : to_i32(std::min(v, kMaxMotion));
}

void set_generic_prop(Slice* sl, int index, Reload::Node* node) {
  const int64_t v = int_value(node);
  switch (index) {
    case propX: sl->X = to_i32(v); break;
    case propY: sl->Y = to_i32(v); break;
    case propScreenX:
      // Moves the slice so that its anchor point lands on the screen column.
      // The value is brought into the int32 range first: the sum of four
      // int32 terms cannot overflow 64 bits, a stray 64-bit value could.
      RefreshSliceScreenPosUnsorted(sl);
      sl->X = to_i32(int64_t{sl->X} + to_i32(v) - sl->ScreenX - SliceXAnchor(sl));
      break;
    case propScreenY:
      RefreshSliceScreenPosUnsorted(sl);
      sl->Y = to_i32(int64_t{sl->Y} + to_i32(v) - sl->ScreenY - SliceYAnchor(sl));
      break;
    case propW:
      if (!SliceResizable(sl)) break;
      sl->Width = to_i32(v);
      width_edited(sl);
      break;
    case propH:
      // A Text slice's height always follows its lines.
      if (!SliceResizable(sl) || sl->SliceType == slText) break;
      sl->Height = to_i32(v);
      height_edited(sl);
      break;
    case propCover:
      if (!in_range(v, 0, 3)) break;
      sl->CoverChildren = static_cast<uint8_t>(v & SliceLegalCoverModes(sl));
      break;
    case propFill: set_flag(sl->Fill, v); break;
    case propFillMode: set_code(sl->FillMode, v, 2); break;
    case propVis: set_flag(sl->Visible, v); break;
    case propPaused: set_flag(sl->Paused, v); break;
    case propClip: set_flag(sl->Clip, v); break;
    case propAlignH: set_code(sl->AlignHoriz, v, 2); break;
    case propAlignV: set_code(sl->AlignVert, v, 2); break;
    case propAnchorH: set_code(sl->AnchorHoriz, v, 2); break;
    case propAnchorV: set_code(sl->AnchorVert, v, 2); break;
    case propClampH: set_code(sl->ClampHoriz, v, 3); break;
    case propClampV: set_code(sl->ClampVert, v, 3); break;
    case propClampToScreen: set_flag(sl->ClampToScreen, v); break;
    case propPadT: sl->PaddingTop = to_i32(v); break;
    case propPadR: sl->PaddingRight = to_i32(v); break;
    case propPadB: sl->PaddingBottom = to_i32(v); break;
    case propPadL: sl->PaddingLeft = to_i32(v); break;
    case propAutoSort: set_code(sl->AutoSort, v, 6); break;
    case propSort: sl->Sort = to_i32(v); break;
    case propLookup:
      // Built-in (negative) codes belong to the program: they are neither
      // given nor replaced this way.
      if (sl->Lookup >= 0 && v >= 0) sl->Lookup = to_i32(v);
      break;
    case propVTickX: set_vel_ticks(sl, sl->VelTicks.x, v); break;
    case propVX: set_velocity(sl, sl->Velocity.x, sl->VelTicks.x, v); break;
    case propVTickY: set_vel_ticks(sl, sl->VelTicks.y, v); break;
    case propVY: set_velocity(sl, sl->Velocity.y, sl->VelTicks.y, v); break;
    case propTTick:
      sl->VelTicks = XYPair{0, 0};
      sl->TargTicks = v < 0 ? 0 : to_i32(std::min(v, kMaxMotion));
      break;
    case propTX:
      sl->Targ.x = to_i32(v);
      sl->VelTicks = XYPair{0, 0};
      break;
    case propTY:
      sl->Targ.y = to_i32(v);
      sl->VelTicks = XYPair{0, 0};
      break;
    default: break;   // propLastGeneric
  }
}

}  // namespace

int slice_prop_index(const std::string& name) {
  const auto& table = prop_index_table();
  const auto found = table.find(name);
  return found == table.end() ? -1 : found->second;
}

void set_slice_prop_from_node(Slice* slice, const std::string& property, Reload::Node* value) {
  if (!slice) {
    debug("set_slice_prop_from_node null ptr");
    return;
  }
  const int index = slice_prop_index(property);
  if (index < 0) return;
  if (index <= propLastGeneric) {
    set_generic_prop(slice, index, value);
  } else {
    set_type_slice_prop(slice, index, value);
  }
}

void set_drawopts_prop_from_node(int index, DrawOptions& drawopts, Reload::Node* node) {
  const int64_t v = int_value(node);
  // The colour modifier is the tint, a packed 0xAARRGGBB word.
  const auto set_tint_byte = [&](int shift) {
    const uint32_t byte = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
    uint32_t tint = static_cast<uint32_t>(drawopts.tint);
    tint = (tint & ~(0xFFu << shift)) | (byte << shift);
    drawopts.tint = static_cast<int32_t>(tint);
    drawopts.with_blending = 1;
  };
  switch (index) {
    case propBlending: drawopts.with_blending = v != 0 ? 1 : 0; break;
    case propOpacity: {
      // NaN is no opacity: it would pass the clamp and reach the blender.
      const double f = Reload::GetFloat(node);
      if (std::isnan(f)) break;
      drawopts.opacity = static_cast<float>(std::clamp(f, 0.0, 1.0));
      // Full opacity needs no blending, but does not switch off blending
      // that a blend mode or tint asked for.
      if (drawopts.opacity < 1.0f) drawopts.with_blending = 1;
      break;
    }
    case propBlendMode:
      if (!in_range(v, blendNormal, blendMultiply)) break;
      drawopts.blend_mode = static_cast<int32_t>(v);
      drawopts.with_blending = 1;
      break;
    case propModR: set_tint_byte(16); break;
    case propModG: set_tint_byte(8); break;
    case propModB: set_tint_byte(0); break;
    default: break;
  }
}
