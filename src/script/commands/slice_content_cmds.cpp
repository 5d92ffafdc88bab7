// The settings of Rectangle, Sprite and Text slices: styles, colours,
// borders and translucency; sprite type, record, palette, flips, frames and
// dissolves; text, colours, wrapping and outline.
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/needs_slices.h"
#include "gfx/spriteset.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/commands/sprite_loading.h"
#include "script/script_errors.h"
#include "script/script_wait.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

namespace {

// ---- Rectangles ---------------------------------------------------------------------------

RectangleSliceData* rect_arg(Slice*& slice) {
  // Fills in the caller's slice and returns its data, both null after a failed lookup. The setters
  // below need the slice for ChangeRectangleSlice and test the data just to know that the type was
  // right.
  slice = typed_slice_arg(0, slRectangle);
  return slice ? GetRectangleSliceData(slice) : nullptr;
}

// One body serves the plain getters, with the field chosen at registration. The template accepts
// int32_t members only, and the stored value goes out unchanged.
template <int32_t RectangleSliceData::*Field>
void cmd_get_rect() {
  Slice* s;
  if (RectangleSliceData* d = rect_arg(s)) command_result = d->*Field;
}

void cmd_setrectstyle() {
  Slice* s;
  // The range starts at -1 because -2 in the style's place tells ChangeRectangleSlice to keep the
  // style, as the other setters do.
  if (rect_arg(s) && bounds_check_arg(command_arg(1), -1, 14, "style", "", serrBound))
    ChangeRectangleSlice(s, command_arg(1));
}
void cmd_setrectfgcol() {
  Slice* s;
  // The order is style, background, foreground, so the background needs its own -999 to stay as it
  // is. No colour that passes the check can equal -999.
  if (rect_arg(s) && valid_colour_code(command_arg(1))) ChangeRectangleSlice(s, -2, -999, command_arg(1));
}
void cmd_setrectbgcol() {
  Slice* s;
  if (rect_arg(s) && valid_colour_code(command_arg(1))) ChangeRectangleSlice(s, -2, command_arg(1));
}
void cmd_getrectborder() {
  Slice* s;
  // While a raw border is in use, the box style border doesn't apply, and -99 says so. It can't be
  // confused with a border set by script, since those run from -2 to 14.
  if (RectangleSliceData* d = rect_arg(s)) command_result = d->use_raw_box_border ? -99 : d->border;
}
void cmd_setrectborder() {
  Slice* s;
  // Here -2 is a border a script may ask for, so the calls that leave the border alone pass -3
  // instead.
  if (rect_arg(s) && bounds_check_arg(command_arg(1), -2, 14, "border", "", serrBound))
    ChangeRectangleSlice(s, -2, -999, -999, command_arg(1));
}
void cmd_setrecttrans() {
  Slice* s;
  if (rect_arg(s) && bounds_check_arg(command_arg(1), 0, 3, "trans:... transparency setting", "", serrBound))
    ChangeRectangleSlice(s, -2, -999, -999, -3, command_arg(1));
}

// Opaque and hollow have fixed answers whatever fuzzfactor holds; the factor counts only in the
// two partly transparent modes. A mode not listed leaves command_result as it was.
void cmd_getrectopacity() {
  Slice* s;
  RectangleSliceData* d = rect_arg(s);
  if (!d) return;
  switch (d->translucent) {
    case transOpaque: command_result = 100; break;
    case transHollow: command_result = 0; break;
    case transFuzzy:
    case transBlend: command_result = d->fuzzfactor; break;
    default: break;
  }
}

// PartlyMode is the mode used between the two ends, so the fuzzy and the blended command share
// this body. A percentage of 30 sets PartlyMode with factor 30, and cmd_getrectopacity then reads
// back 30.
template <int32_t PartlyMode>
void cmd_setrectopacity() {
  Slice* s;
  if (!rect_arg(s)) return;
  const int32_t percent = command_arg(1);
  // The ends switch to a mode of their own and put the factor at 50, so -10 gives hollow and 120
  // gives opaque. This also means that 0 is never passed as a percentage, which matters because
  // cmd_setrawboxborder uses 0 there for "no change".
  if (percent <= 0)
    ChangeRectangleSlice(s, -2, -999, -999, -3, transHollow, 50);
  else if (percent >= 100)
    ChangeRectangleSlice(s, -2, -999, -999, -3, transOpaque, 50);
  else
    ChangeRectangleSlice(s, -2, -999, -999, -3, PartlyMode, percent);
}

void cmd_setrawboxborder() {
  Slice* s;
  // The upper limit is read from gen[83] at each call, unlike the fixed 14 for box style borders.
  // The -1 and 0 before the new value keep the transparency mode and its factor.
  if (rect_arg(s) && bounds_check_arg(command_arg(1), -2, gen[83], "raw border", "", serrBound))
    ChangeRectangleSlice(s, -2, -999, -999, -3, -1, 0, command_arg(1));
}

// Answers with the raw border that applies, whichever way it was set. A raw border is returned as
// it is, and so is a negative border. Otherwise the border names an entry of boxlook, whose own
// border is stored one higher: 5 there gives 4, and 0 gives -1. The negative case has to come
// before the lookup, since a negative number turned into size_t would be a huge index. A border
// past the end of boxlook leaves command_result unchanged.
void cmd_getrawboxborder() {
  Slice* s;
  RectangleSliceData* d = rect_arg(s);
  if (!d) return;
  if (d->use_raw_box_border)
    command_result = d->raw_box_border;
  else if (d->border < 0)
    command_result = d->border;
  else if (d->border < int32_t(boxlook.size()))
    command_result = boxlook[size_t(d->border)].border - 1;
}

void cmd_setfuzzzoom() {
  Slice* s;
  RectangleSliceData* d = rect_arg(s);
  // The upper limit is the largest int32_t, so in effect just zero and negative zooms are refused.
  if (d && bounds_check_arg(command_arg(1), 1, 2147483647, "zoom", "", serrBadOp)) d->fz_zoom = command_arg(1);
}
void cmd_getfuzzstationary() {
  Slice* s;
  if (RectangleSliceData* d = rect_arg(s)) command_result = d->fz_stationary ? 1 : 0;
}
void cmd_setfuzzstationary() {
  Slice* s;
  if (RectangleSliceData* d = rect_arg(s)) d->fz_stationary = command_arg(1) != 0;
}

// ---- Sprites ------------------------------------------------------------------------------

SpriteSliceData* sprite_arg(Slice*& slice) {
  slice = typed_slice_arg(0, slSprite);
  return slice ? GetSpriteSliceData(slice) : nullptr;
}

// Maps a script's truth value to -1 or 0, because -2 in a flag's place of ChangeSpriteSlice or
// ChangeTextSlice means that the flag stays as it is.
int32_t as_flag(int32_t value) { return value != 0 ? -1 : 0; }

void cmd_horizflipsprite() {
  Slice* s;
  // The horizontal flip is the fifth setting after the slice, the vertical flip the sixth and the
  // transparency flag the seventh. The -2 and -1 values before them only hold the places of
  // settings that must not change.
  if (sprite_arg(s)) ChangeSpriteSlice(s, -2, -1, -2, -1, as_flag(command_arg(1)));
}
void cmd_vertflipsprite() {
  Slice* s;
  if (sprite_arg(s)) ChangeSpriteSlice(s, -2, -1, -2, -1, -2, as_flag(command_arg(1)));
}
void cmd_spriteishorizflipped() {
  Slice* s;
  if (SpriteSliceData* d = sprite_arg(s)) command_result = d->flipHoriz ? 1 : 0;
}
void cmd_spriteisvertflipped() {
  Slice* s;
  if (SpriteSliceData* d = sprite_arg(s)) command_result = d->flipVert ? 1 : 0;
}

void cmd_getspritetype() {
  // Takes a slice of any type, so a script can use this to ask whether it has a sprite: one
  // without sprite data gives -1, with no report from here.
  Slice* s = slice_arg(0);
  if (!s) return;
  SpriteSliceData* d = sprite_slice_data_of(s);
  command_result = d ? d->spritetype : -1;
}

void cmd_getspritesetnumber() {
  Slice* s;
  if (SpriteSliceData* d = sprite_arg(s)) command_result = d->record;
}

// For a sprite type of 0 or more the type's own table entry decides, and the flag in the slice's
// data is not looked at. That flag counts only when the type is negative and so has no entry to
// ask.
bool sprite_is_paletted(const SpriteSliceData& d) {
  return d.spritetype >= 0 ? sprite_type_info(d.spritetype).paletted != 0 : d.paletted != 0;
}

void cmd_getspritepalette() {
  Slice* s;
  SpriteSliceData* d = sprite_arg(s);
  if (!d) return;
  if (sprite_is_paletted(*d)) {
    command_result = d->pal;
    return;
  }
  // An unpaletted sprite is reported as a warning and still gets a definite result, -1, whereas a
  // failed lookup above leaves command_result alone.
  slice_error(s, "is unpaletted", serrWarn);
  command_result = -1;
}

void cmd_getspritetrans() {
  Slice* s;
  if (SpriteSliceData* d = sprite_arg(s)) command_result = d->trans ? 1 : 0;
}
void cmd_setspritetrans() {
  Slice* s;
  if (sprite_arg(s)) ChangeSpriteSlice(s, -2, -1, -2, -1, -2, -2, as_flag(command_arg(1)));
}

void cmd_setspritesetnumber() {
  // The change operation refuses a slice that is not a sprite itself.
  if (Slice* s = slice_arg(0)) ChangeSpriteSlice(s, -2, command_arg(1));
}

void cmd_getdefaultpalette() {
  Slice* s;
  SpriteSliceData* d = sprite_arg(s);
  if (!d) return;
  // A default palette is looked up by type and record, so a sprite of type -1 gives -1 even when
  // its own flag says it is paletted. Unlike cmd_getspritepalette, this makes no report for an
  // unpaletted sprite.
  command_result =
      !sprite_is_paletted(*d) || d->spritetype == -1 ? -1 : getdefaultpal(d->spritetype, d->record);
}

void cmd_dissolvesprite() {
  Slice* s;
  if (sprite_arg(s))
    DissolveSpriteSlice(s, command_arg(1), command_arg(2), command_arg(3), command_arg(4) != 0,
                        command_arg(5) != 0);
}
void cmd_canceldissolve() {
  Slice* s;
  if (sprite_arg(s)) CancelSpriteSliceDissolve(s);
}
void cmd_spriteisdissolving() {
  Slice* s;
  if (sprite_arg(s)) command_result = SpriteSliceIsDissolving(s) ? 1 : 0;
}
void cmd_waitfordissolve() {
  Slice* s;
  // The lookup only checks the argument; the wait itself is given the handle, not the slice
  // pointer.
  if (sprite_arg(s)) script_start_waiting(command_arg(0), 0);
}

// Both backdrop commands fix the sprite type and the last argument, leaving the script to choose
// the number. Loading hands back the loader's result; replacing sets none here.
void cmd_loadbackdropsprite() { command_result = load_sprite_slice(sprTypeBackdrop, command_arg(0), -2); }
void cmd_replacebackdropsprite() { replace_sprite(command_arg(0), sprTypeBackdrop, command_arg(1), -2); }

void cmd_getspriteframeid() {
  Slice* s;
  SpriteSliceData* d = sprite_arg(s);
  // The three frame ID commands give -1 when the lookup fails. cmd_framegroup below differs and
  // leaves command_result as it was.
  command_result = d ? sprite_slice_frameid(d, s) : -1;
}
void cmd_setspriteframeid() {
  Slice* s;
  SpriteSliceData* d = sprite_arg(s);
  command_result = d ? sprite_slice_set_frameid(d, s, command_arg(1), false) : -1;
}
void cmd_frameidindex() {
  Slice* s;
  SpriteSliceData* d = sprite_arg(s);
  command_result = d ? sprite_slice_frameid_index(d, s, command_arg(1), false) : -1;
}
void cmd_framegroup() {
  Slice* s;
  if (SpriteSliceData* d = sprite_arg(s)) command_result = sprite_slice_frame_group(d, s, command_arg(1));
}

// ---- Text -----------------------------------------------------------------------------------

TextSliceData* text_arg(Slice*& slice) {
  slice = typed_slice_arg(0, slText);
  return slice ? GetTextSliceData(slice) : nullptr;
}

void cmd_setslicetext() {
  Slice* s;
  // The string number must be checked before it is used as an index into plotstrings, which the &&
  // guarantees.
  if (text_arg(s) && valid_plotstring(command_arg(1), serrBound))
    ChangeTextSlice(s, plotstrings[size_t(command_arg(1))].text);
}
void cmd_gettextcolor() {
  Slice* s;
  if (TextSliceData* d = text_arg(s)) command_result = d->col;
}
void cmd_settextcolor() {
  Slice* s;
  if (text_arg(s) && valid_colour_code(command_arg(1))) ChangeTextSlice(s, text_slice_keep_text, command_arg(1));
}
void cmd_getwrap() {
  Slice* s;
  if (TextSliceData* d = text_arg(s)) command_result = d->wrap ? 1 : 0;
}
void cmd_setwrap() {
  Slice* s;
  if (text_arg(s)) ChangeTextSlice(s, text_slice_keep_text, -999, -2, as_flag(command_arg(1)));
}
void cmd_gettextbg() {
  Slice* s;
  if (TextSliceData* d = text_arg(s)) command_result = d->bgcol;
}
void cmd_settextbg() {
  Slice* s;
  // The order is text, colour, outline, wrap, background. The text needs the marker
  // text_slice_keep_text, since leaving it alone can't be expressed by a number; -999 keeps the
  // colour and each -2 keeps a flag.
  if (text_arg(s) && valid_colour_code(command_arg(1)))
    ChangeTextSlice(s, text_slice_keep_text, -999, -2, -2, command_arg(1));
}
void cmd_getoutline() {
  Slice* s;
  if (TextSliceData* d = text_arg(s)) command_result = d->outline ? 1 : 0;
}
void cmd_setoutline() {
  Slice* s;
  if (text_arg(s)) ChangeTextSlice(s, text_slice_keep_text, -999, as_flag(command_arg(1)));
}

// The arguments are the other way round from cmd_setslicetext: the string comes first and the
// slice second, so text_arg, which reads argument 0, doesn't fit. The string number is checked
// first, and a bad one ends the command before the slice is looked up. The string is overwritten
// only when both are good.
void cmd_getslicetext() {
  const int32_t id = command_arg(0);
  if (!valid_plotstring(id, serrBadOp)) return;
  Slice* s = typed_slice_arg(1, slText);
  if (TextSliceData* d = s ? GetTextSliceData(s) : nullptr) plotstrings[size_t(id)].text = d->s;
}

void cmd_expandslicetext() {
  Slice* s = slice_arg(0);
  if (!s) return;
  // The result is set before the slot is checked, so the script gets the slice's handle even when
  // the slot is refused.
  return_slice(s);
  const int32_t slot = command_arg(1);
  // Slot 0 skips the range check and is passed on as -1. Slots 1 to 1000 become 0 to 999.
  if (slot != 0 && !bounds_check_arg(slot, 1, 1000, "save slot", "", serrBadOp)) return;
  embedslicetext(s, slot - 1);
}

}  // namespace

// Numbers 527 and 701 share one getter, because it covers both partly transparent modes. Their
// setters 528 and 702 must stay apart, as each fixes the mode that a percentage between 0 and 100
// selects.
void register_slice_content_commands() {
  register_command(374, cmd_get_rect<&RectangleSliceData::style>);
  register_command(375, cmd_setrectstyle);
  register_command(376, cmd_get_rect<&RectangleSliceData::fgcol>);
  register_command(377, cmd_setrectfgcol);
  register_command(378, cmd_get_rect<&RectangleSliceData::bgcol>);
  register_command(379, cmd_setrectbgcol);
  register_command(380, cmd_getrectborder);
  register_command(381, cmd_setrectborder);
  register_command(382, cmd_get_rect<&RectangleSliceData::translucent>);
  register_command(383, cmd_setrecttrans);
  register_command(527, cmd_getrectopacity);
  register_command(701, cmd_getrectopacity);
  register_command(528, cmd_setrectopacity<transFuzzy>);
  register_command(702, cmd_setrectopacity<transBlend>);
  register_command(650, cmd_setrawboxborder);
  register_command(651, cmd_getrawboxborder);
  register_command(743, cmd_get_rect<&RectangleSliceData::fz_zoom>);
  register_command(744, cmd_setfuzzzoom);
  register_command(745, cmd_getfuzzstationary);
  register_command(746, cmd_setfuzzstationary);

  register_command(388, cmd_horizflipsprite);
  register_command(389, cmd_vertflipsprite);
  register_command(390, cmd_spriteishorizflipped);
  register_command(391, cmd_spriteisvertflipped);
  register_command(412, cmd_getspritetype);
  register_command(413, cmd_getspritesetnumber);
  register_command(414, cmd_getspritepalette);
  register_command(495, cmd_getspritetrans);
  register_command(496, cmd_setspritetrans);
  register_command(558, cmd_setspritesetnumber);
  register_command(559, cmd_getdefaultpalette);
  register_command(572, cmd_dissolvesprite);
  register_command(573, cmd_canceldissolve);
  register_command(574, cmd_spriteisdissolving);
  register_command(575, cmd_waitfordissolve);
  register_command(493, cmd_loadbackdropsprite);
  register_command(494, cmd_replacebackdropsprite);
  register_command(776, cmd_getspriteframeid);
  register_command(777, cmd_setspriteframeid);
  register_command(778, cmd_frameidindex);
  register_command(779, cmd_framegroup);

  register_command(422, cmd_setslicetext);
  register_command(423, cmd_gettextcolor);
  register_command(424, cmd_settextcolor);
  register_command(425, cmd_getwrap);
  register_command(426, cmd_setwrap);
  register_command(428, cmd_gettextbg);
  register_command(429, cmd_settextbg);
  register_command(430, cmd_getoutline);
  register_command(431, cmd_setoutline);
  register_command(530, cmd_getslicetext);
  register_command(704, cmd_expandslicetext);
}
