// Slice geometry commands: position and size, edges, alignment, anchors and
// padding, filling and covering, visibility and clipping, extra data,
// motion, and the blending of Sprite and Map layer slices.
//
// Sums of script values (X + dx, edge offsets) wrap like the interpreter's
// own arithmetic instead of overflowing.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/needs_script.h"
#include "core/rounding.h"
#include "gfx/drawopts.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "script/script_wait.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_layout.h"
#include "slices/slice_motion.h"
#include "slices/types/map_slice.h"
#include "slices/types/sprite_slice.h"

namespace {

// Unsigned arithmetic wraps by definition, while signed overflow is undefined in C++. Adding 1 to
// 2147483647 therefore gives -2147483648.
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// ---- Position and size --------------------------------------------------------------------

template <int32_t Slice::*Field>
void cmd_get_field() {
  if (Slice* s = slice_arg(0)) command_result = s->*Field;
}
// Writes the script's value with no check at all, which suits the position and padding fields it
// is registered for. Width and height have setters of their own, because those must first ask
// whether the slice can be resized.
template <int32_t Slice::*Field>
void cmd_set_field() {
  if (Slice* s = slice_arg(0)) s->*Field = command_arg(1);
}

// The two flags depend on the axis: the width passes false and true, the height true and false,
// and the fill and cover commands true twice. A null answer leaves the size as it was.
void cmd_setslicewidth() {
  if (Slice* s = get_resizable_slice(command_arg(0), false, true)) s->Width = command_arg(1);
}
void cmd_setsliceheight() {
  if (Slice* s = get_resizable_slice(command_arg(0), true, false)) s->Height = command_arg(1);
}

void cmd_slicescreenx() {
  Slice* s = slice_arg(0);
  if (!s) return;
  // The screen position is a stored result, so it has to be refreshed before it is read; otherwise
  // a move made earlier in the script might not show. Adding the anchor offset gives the anchor's
  // place, not the left side: ScreenX 100 with an offset of 16 gives 116.
  RefreshSliceScreenPosUnsorted(s);
  command_result = wrap_add(s->ScreenX, SliceXAnchor(s));
}
void cmd_slicescreeny() {
  Slice* s = slice_arg(0);
  if (!s) return;
  RefreshSliceScreenPosUnsorted(s);
  command_result = wrap_add(s->ScreenY, SliceYAnchor(s));
}

// Shared by the four edge commands, whose edge number goes to SliceEdgeX or SliceEdgeY only after
// it has passed.
bool valid_edge(int32_t edge) { return bounds_check_arg(edge, 0, 2, "edge", "", serrBound); }

void cmd_sliceedgex() {
  Slice* s = slice_arg(0);
  // X is where the anchor sits, so the anchor offset is taken off and the edge offset added. With
  // X 50, an edge offset of 20 and an anchor offset of 10, the edge is at 60.
  if (s && valid_edge(command_arg(1)))
    command_result = wrap_sub(wrap_add(s->X, SliceEdgeX(s, command_arg(1))), SliceXAnchor(s));
}
void cmd_sliceedgey() {
  Slice* s = slice_arg(0);
  if (s && valid_edge(command_arg(1)))
    command_result = wrap_sub(wrap_add(s->Y, SliceEdgeY(s, command_arg(1))), SliceYAnchor(s));
}
void cmd_setsliceedgex() {
  Slice* s = slice_arg(0);
  // The exact reverse of cmd_sliceedgex: to put that same edge at 60, X becomes 60 - 20 + 10 = 50.
  // Wrapping sums keep the two exact inverses even at the ends of the range. Change both together.
  if (s && valid_edge(command_arg(1)))
    s->X = wrap_add(wrap_sub(command_arg(2), SliceEdgeX(s, command_arg(1))), SliceXAnchor(s));
}
void cmd_setsliceedgey() {
  Slice* s = slice_arg(0);
  if (s && valid_edge(command_arg(1)))
    s->Y = wrap_add(wrap_sub(command_arg(2), SliceEdgeY(s, command_arg(1))), SliceYAnchor(s));
}

void cmd_placespriteslice() {
  if (Slice* s = typed_slice_arg(0, slSprite)) {
    s->X = command_arg(1);
    s->Y = command_arg(2);
  }
}

void cmd_clampslice() {
  Slice* s = slice_arg(0);
  Slice* outer = s ? slice_arg(1) : nullptr;
  // A null outer also covers a failed first lookup, so s can be used freely below this line.
  if (!outer) return;
  // The test looks at Fill alone, so a slice that fills its parent in just one direction is
  // refused as well.
  if (s->Fill) {
    scripterr_filtered(interpreter_context_name() + "Cannot clamp/move slices set to Fill Parent", serrBadOp);
    return;
  }
  SliceClamp(s, outer);
}

// ---- Alignment, anchors and padding -------------------------------------------------------

template <uint8_t Slice::*Field>
void cmd_set_align() {
  Slice* s = slice_arg(0);
  // The check has to come before the cast: a value like 256 would turn into 0 in a uint8_t and
  // pass for a valid edge.
  if (s && bounds_check_arg(command_arg(1), 0, 2, "edge:... constant", "", serrBadOp))
    s->*Field = uint8_t(command_arg(1));
}
template <uint8_t Slice::*Field>
void cmd_get_byte() {
  if (Slice* s = slice_arg(0)) command_result = s->*Field;
}

// ---- Filling and covering ---------------------------------------------------------------------

void cmd_fillparent() {
  Slice* s = get_resizable_slice(command_arg(0), true, true);
  if (!s) return;
  const int32_t fill = command_arg(1);
  // Constants 0 and 1 switch filling off and on without touching FillMode, so the last direction
  // is remembered. After 2, 0 and then 1, the slice fills horizontally again.
  switch (fill) {
    case 0: s->Fill = 0; return;
    case 1: s->Fill = 1; return;
    case 2: s->Fill = 1; s->FillMode = sliceFillHoriz; return;
    case 3: s->Fill = 1; s->FillMode = sliceFillVert; return;
    case 4: s->Fill = 1; s->FillMode = sliceFillFull; return;
    // An unknown constant still switches filling on, in whatever direction is stored, and is
    // reported afterwards. cmd_setcoverchildren differs: it changes nothing then.
    default:
      s->Fill = 1;
      scripterr_filtered(interpreter_context_name() + "invalid fill: constant " + std::to_string(fill) +
                             " fall back to fill:enable",
                         serrBadOp);
  }
}

void cmd_isfillingparent() {
  if (Slice* s = slice_arg(0)) command_result = s->Fill ? 1 : 0;
}

// Answers with the constants 2 to 4 of cmd_fillparent. It never gives 1, because that constant
// only switches on the stored direction. When filling is off, command_result is left as it was.
void cmd_getslicefill() {
  Slice* s = slice_arg(0);
  if (!s || !s->Fill) return;
  switch (s->FillMode) {
    case sliceFillHoriz: command_result = 2; break;
    case sliceFillVert: command_result = 3; break;
    case sliceFillFull: command_result = 4; break;
    default: break;
  }
}

// Translates the stored mode back to the constant that cmd_setcoverchildren takes, so a script can
// save the answer and set it again later.
void cmd_getcoverchildren() {
  Slice* s = slice_arg(0);
  if (!s) return;
  switch (s->CoverChildren) {
    case 0: command_result = 0; break;
    case coverFull: command_result = 1; break;
    case coverHoriz: command_result = 2; break;
    case coverVert: command_result = 3; break;
    default: break;
  }
}

void cmd_setcoverchildren() {
  Slice* s = get_resizable_slice(command_arg(0), true, true);
  if (!s) return;
  const int32_t constant = command_arg(1);
  int bits = 0;
  switch (constant) {
    case 0: bits = 0; break;
    case 1: bits = coverFull; break;
    case 2: bits = coverHoriz; break;
    case 3: bits = coverVert; break;
    default:
      scripterr_filtered(interpreter_context_name() + "invalid cover: constant " + std::to_string(constant),
                         serrBadOp);
      return;
  }
  // Any requested bit outside the type's legal modes refuses the whole request, and the old mode
  // stays. Constant 0 asks for no bits, so covering can be switched off on a slice of any type
  // that gets this far.
  if ((bits & ~SliceLegalCoverModes(s)) != 0) {
    scripterr_filtered(interpreter_context_name() + SliceTypeName(s) + " slices don't support cover children",
                       serrBadOp);
    return;
  }
  s->CoverChildren = uint8_t(bits);
}

// ---- Visibility, clipping and extra data ---------------------------------------------------

void cmd_setslicevisible() {
  if (Slice* s = slice_arg(0)) s->Visible = command_arg(1) != 0;
}
void cmd_getslicevisible() {
  if (Slice* s = slice_arg(0)) command_result = s->Visible ? 1 : 0;
}
void cmd_setsliceclipping() {
  if (Slice* s = slice_arg(0)) s->Clip = command_arg(1) != 0;
}
void cmd_getsliceclipping() {
  if (Slice* s = slice_arg(0)) command_result = s->Clip ? 1 : 0;
}
void cmd_getsliceextra() {
  if (Slice* s = slice_arg(0)) command_result = get_slice_extra(s, command_arg(1));
}
void cmd_setsliceextra() {
  if (Slice* s = slice_arg(0)) set_slice_extra(s, command_arg(1), command_arg(2));
}

// ---- Motion -----------------------------------------------------------------------------------

void cmd_sethorizvelocity() {
  // Only the horizontal speed and its ticks change here, but clearing TargTicks ends a move to a
  // target as a whole, on both axes. The vertical velocity is kept.
  if (Slice* s = slice_arg(0)) {
    s->Velocity.x = command_arg(1);
    s->VelTicks.x = command_arg(2);
    s->TargTicks = 0;
  }
}
void cmd_setvertvelocity() {
  if (Slice* s = slice_arg(0)) {
    s->Velocity.y = command_arg(1);
    s->VelTicks.y = command_arg(2);
    s->TargTicks = 0;
  }
}
void cmd_gethorizvelocity() {
  if (Slice* s = slice_arg(0)) command_result = s->Velocity.x;
}
void cmd_getvertvelocity() {
  if (Slice* s = slice_arg(0)) command_result = s->Velocity.y;
}
void cmd_setvelocity() {
  if (Slice* s = slice_arg(0)) {
    s->Velocity = XYPair{command_arg(1), command_arg(2)};
    // One tick count serves both axes, so the two directions of this motion start with the same
    // duration.
    s->VelTicks = XYPair{command_arg(3), command_arg(3)};
    s->TargTicks = 0;
  }
}
// Clears both kinds of motion, the velocity and the move to a target. Clearing only one could
// leave the slice moving by the other.
void cmd_stopslice() {
  if (Slice* s = slice_arg(0)) {
    s->Velocity = XYPair{0, 0};
    s->VelTicks = XYPair{0, 0};
    s->TargTicks = 0;
  }
}

// There is a lower limit only, so the report is built here instead of by bounds_check_arg, which
// takes a range. Both targeted moves call it before they touch the slice.
bool valid_ticks(int32_t ticks) {
  if (ticks >= 1) return true;
  scripterr_filtered(interpreter_context_name() + "ticks arg " + std::to_string(ticks) + " mustn't be < 1",
                     serrBadOp);
  return false;
}

void cmd_moveslideto() {
  Slice* s = slice_arg(0);
  if (s && valid_ticks(command_arg(3))) SetSliceTarg(s, command_arg(1), command_arg(2), command_arg(3));
}
void cmd_movesliceby() {
  Slice* s = slice_arg(0);
  // Turns the distance into a target counted from where the slice is now: X 40 moved by 10 heads
  // for 50. If another move is still under way, its old target plays no part.
  if (s && valid_ticks(command_arg(3)))
    SetSliceTarg(s, wrap_add(s->X, command_arg(1)), wrap_add(s->Y, command_arg(2)), command_arg(3));
}
void cmd_waitforslice() {
  // The lookup is just a check, so a bad handle never starts a wait. The slice may be of any type.
  if (slice_arg(0)) script_start_waiting(command_arg(0), 0);
}
void cmd_sliceismoving() {
  if (Slice* s = slice_arg(0)) command_result = SliceIsMoving(s) ? 1 : 0;
}

// ---- Blending -----------------------------------------------------------------------------

// The draw options of a Sprite or Map layer slice, else null.
DrawOptions* blend_settings(Slice* s) {
  // The pointer returned leads into the slice's own data, so writing through it changes the slice,
  // and it must not be kept beyond the slice's life. Nothing is reported from here, which lets the
  // getters give a plain default for other types.
  if (s->SliceType == slSprite) {
    if (SpriteSliceData* d = sprite_slice_data_of(s)) return &d->drawopts;
  } else if (s->SliceType == slMap) {
    if (MapSliceData* d = GetMapSliceData(s)) return &d->drawopts;
  }
  return nullptr;
}

// Used by the setters, where a type without blending settings is an error and not a case with a
// default answer.
DrawOptions* blend_settings_or_report(Slice* s) {
  DrawOptions* opts = blend_settings(s);
  if (!opts)
    slice_error(s, "doesn't have blending settings. Only Sprite or Map layer slices do.", serrBadOp);
  return opts;
}

void cmd_getsliceopacity() {
  Slice* s = slice_arg(0);
  if (!s) return;
  const DrawOptions* opts = blend_settings(s);
  // A stored opacity counts only while blending is on. If a script sets 30 and then switches
  // blending off, this gives 100; switching it on again brings back 30. Slices without blending
  // settings give 100 too.
  command_result = opts && opts->with_blending ? round_half_even_int32(opts->opacity * 100.0) : 100;
}

void cmd_setsliceopacity() {
  Slice* s = slice_arg(0);
  DrawOptions* opts = s ? blend_settings_or_report(s) : nullptr;
  if (!opts) return;
  const int32_t percent = command_arg(1);
  // Percentages outside the range are clamped without a report, so 150 is stored as 1.0 and -20 as
  // 0.0.
  const int32_t clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  opts->opacity = float(clamped) / 100.0f;
  // Anything below 100 needs blending to be seen, so it is switched on. At 100 or more the switch
  // is left as it was, so that a blend mode already in use stays in force.
  if (percent < 100) opts->with_blending = 1;
}

void cmd_getblending() {
  Slice* s = slice_arg(0);
  if (!s) return;
  const DrawOptions* opts = blend_settings(s);
  command_result = opts && opts->with_blending ? 1 : 0;
}

void cmd_setblending() {
  Slice* s = slice_arg(0);
  // Only the switch changes. The stored opacity and blend mode survive being switched off and
  // apply again when it is switched on.
  if (DrawOptions* opts = s ? blend_settings_or_report(s) : nullptr) opts->with_blending = command_arg(1) != 0;
}

void cmd_getblendmode() {
  Slice* s = slice_arg(0);
  if (!s) return;
  const DrawOptions* opts = blend_settings(s);
  // With blending off the answer is 0 even when another mode is stored, because the stored mode
  // has no effect then.
  command_result = opts && opts->with_blending ? opts->blend_mode : 0;
}

void cmd_setblendmode() {
  Slice* s = slice_arg(0);
  if (!s || !bounds_check_arg(command_arg(1), 0, 2, "blend mode", "", serrBadOp)) return;
  if (DrawOptions* opts = blend_settings_or_report(s)) {
    // Choosing a mode also switches blending on, even for mode 0; without that, cmd_getblendmode
    // would go on answering 0. The opacity is not touched.
    opts->with_blending = 1;
    opts->blend_mode = command_arg(1);
  }
}

}  // namespace

// Some functions serve two numbers, such as cmd_fillparent under 400 and 812. The templated ones
// get their field here, so this list alone decides which member a command reads or writes.
void register_slice_geometry_commands() {
  register_command(348, cmd_get_field<&Slice::X>);
  register_command(349, cmd_get_field<&Slice::Y>);
  register_command(350, cmd_set_field<&Slice::X>);
  register_command(351, cmd_set_field<&Slice::Y>);
  register_command(352, cmd_get_field<&Slice::Width>);
  register_command(353, cmd_get_field<&Slice::Height>);
  register_command(372, cmd_setslicewidth);
  register_command(373, cmd_setsliceheight);
  register_command(367, cmd_slicescreenx);
  register_command(368, cmd_slicescreeny);
  register_command(419, cmd_sliceedgex);
  register_command(420, cmd_sliceedgey);
  register_command(462, cmd_setsliceedgex);
  register_command(463, cmd_setsliceedgey);
  register_command(444, cmd_placespriteslice);
  register_command(387, cmd_clampslice);

  register_command(354, cmd_set_align<&Slice::AlignHoriz>);
  register_command(355, cmd_set_align<&Slice::AlignVert>);
  register_command(356, cmd_set_align<&Slice::AnchorHoriz>);
  register_command(357, cmd_set_align<&Slice::AnchorVert>);
  // The getters are numbered vertical first (579, 581), the opposite of the setters above, where
  // horizontal comes first (354, 356). Both fields have the same type, so a mix-up would compile.
  register_command(580, cmd_get_byte<&Slice::AlignHoriz>);
  register_command(579, cmd_get_byte<&Slice::AlignVert>);
  register_command(582, cmd_get_byte<&Slice::AnchorHoriz>);
  register_command(581, cmd_get_byte<&Slice::AnchorVert>);
  register_command(392, cmd_set_field<&Slice::PaddingTop>);
  register_command(393, cmd_get_field<&Slice::PaddingTop>);
  register_command(394, cmd_set_field<&Slice::PaddingLeft>);
  register_command(395, cmd_get_field<&Slice::PaddingLeft>);
  register_command(396, cmd_set_field<&Slice::PaddingBottom>);
  register_command(397, cmd_get_field<&Slice::PaddingBottom>);
  register_command(398, cmd_set_field<&Slice::PaddingRight>);
  register_command(399, cmd_get_field<&Slice::PaddingRight>);

  register_command(400, cmd_fillparent);
  register_command(812, cmd_fillparent);
  register_command(401, cmd_isfillingparent);
  register_command(811, cmd_getslicefill);
  register_command(809, cmd_getcoverchildren);
  register_command(810, cmd_setcoverchildren);

  // setspritevisible is the same operation on any slice.
  register_command(325, cmd_setslicevisible);
  register_command(417, cmd_setslicevisible);
  register_command(418, cmd_getslicevisible);
  register_command(451, cmd_setsliceclipping);
  register_command(452, cmd_getsliceclipping);
  register_command(410, cmd_getsliceextra);
  register_command(411, cmd_setsliceextra);

  register_command(500, cmd_sethorizvelocity);
  register_command(501, cmd_setvertvelocity);
  register_command(502, cmd_gethorizvelocity);
  register_command(503, cmd_getvertvelocity);
  register_command(504, cmd_setvelocity);
  register_command(505, cmd_stopslice);
  register_command(506, cmd_moveslideto);
  register_command(507, cmd_movesliceby);
  register_command(508, cmd_waitforslice);
  register_command(509, cmd_sliceismoving);

  register_command(695, cmd_getsliceopacity);
  register_command(696, cmd_setsliceopacity);
  register_command(697, cmd_getblending);
  register_command(698, cmd_setblending);
  register_command(699, cmd_getblendmode);
  register_command(700, cmd_setblendmode);
}
