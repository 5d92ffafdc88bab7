// The older sprite commands: a sprite of each of the game's sprite types
// loaded into a new Sprite slice or into an existing one, and placing,
// recolouring, animating, copying and freeing such slices.
#include "core/errors.h"
#include "core/needs_script.h"
#include "gfx/spriteset.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/commands/slice_args.h"
#include "script/commands/sprite_loading.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_handles.h"
#include "slices/types/sprite_slice.h"

namespace {

// Loads game sprites into Sprite slices and lets scripts place, recolour, animate, copy and free
// them. A record number is checked against the maximum of its sprite type before a slice is
// created or changed, so a bad number leaves the tree alone. The templated commands fix the sprite
// type and pass the script's arguments to load_sprite_slice or replace_sprite, which other code
// can call too. Loading yields a handle, and later commands resolve that handle anew on each call.
bool valid_record(int32_t sprite_type, int32_t record) {
  return bounds_check_arg(record, 0, sprite_type_max_record(sprite_type_info(sprite_type)),
                          "spriteset number", "", serrBadOp);
}

}  // namespace

int32_t load_sprite_slice(int32_t sprite_type, int32_t record, int32_t palette) {
  if (!valid_record(sprite_type, record)) return 0;
  Slice* layer = script_layer_slice();
  if (!layer) return 0;
  Slice* slice = NewSliceByType(slSprite, layer);
  ChangeSpriteSlice(slice, sprite_type, record, palette);
  return create_plotslice_handle(slice);
}

void replace_sprite(int32_t handle, int32_t sprite_type, int32_t record, int32_t palette) {
  // The handle is resolved first and must belong to a Sprite slice; the record is checked only
  // after that, so one call doesn't report both faults.
  Slice* slice = get_handle_typed_slice(handle, slSprite, serrBadOp);
  if (slice && valid_record(sprite_type, record)) ChangeSpriteSlice(slice, sprite_type, record, palette);
}

namespace {

template <int32_t Type>
void cmd_loadsprite() {
  command_result = load_sprite_slice(Type, command_arg(0), command_arg(1));
}
template <int32_t Type>
void cmd_replacesprite() {
  replace_sprite(command_arg(0), Type, command_arg(1), command_arg(2));
}

void cmd_freesprite() { free_slice_of_handle(command_arg(0), true); }

void cmd_placesprite() {
  // Only the position fields are written, so this works the same for a slice of another type.
  if (Slice* s = slice_arg(0)) {
    s->X = command_arg(1);
    s->Y = command_arg(2);
  }
}

void cmd_setspritepalette() {
  // The -2 and -1 stand in for the sprite type and record, so the picture stays and only the
  // palette changes.
  if (Slice* s = slice_arg(0)) ChangeSpriteSlice(s, -2, -1, command_arg(1));
}
void cmd_setspriteframe() {
  // The second -2 holds the palette's place in the same way, leaving the frame as the only change.
  if (Slice* s = slice_arg(0)) ChangeSpriteSlice(s, -2, -1, -2, command_arg(1));
}

void cmd_clonesprite() {
  Slice* source = typed_slice_arg(0, slSprite);
  Slice* layer = source ? script_layer_slice() : nullptr;
  if (!layer) return;
  Slice* copy = NewSliceByType(slSprite, layer);
  // Clone fills in a sprite that already exists under the script layer, so the copy lands there
  // and not beside its source. Without a Clone function the new sprite is returned as created.
  if (source->Clone) source->Clone(source, copy);
  return_slice(copy);
}

void cmd_getspriteframe() {
  if (Slice* s = typed_slice_arg(0, slSprite))
    if (SpriteSliceData* d = GetSpriteSliceData(s)) command_result = d->frame;
}
void cmd_spriteframecount() {
  if (Slice* s = typed_slice_arg(0, slSprite))
    if (SpriteSliceData* d = GetSpriteSliceData(s)) command_result = sprite_slice_num_frames(d, s);
}

}  // namespace

// Loading and replacing are separate numbers for each sprite type, so a new type needs a line in
// both groups.
void register_sprite_commands() {
  register_command(322, cmd_loadsprite<sprTypeHero>);
  register_command(333, cmd_loadsprite<sprTypeSmallEnemy>);
  register_command(335, cmd_loadsprite<sprTypeMediumEnemy>);
  register_command(337, cmd_loadsprite<sprTypeLargeEnemy>);
  register_command(329, cmd_loadsprite<sprTypeWalkabout>);
  register_command(331, cmd_loadsprite<sprTypeWeapon>);
  register_command(339, cmd_loadsprite<sprTypeAttack>);
  register_command(341, cmd_loadsprite<sprTypeBoxBorder>);
  register_command(343, cmd_loadsprite<sprTypePortrait>);
  register_command(327, cmd_replacesprite<sprTypeHero>);
  register_command(334, cmd_replacesprite<sprTypeSmallEnemy>);
  register_command(336, cmd_replacesprite<sprTypeMediumEnemy>);
  register_command(338, cmd_replacesprite<sprTypeLargeEnemy>);
  register_command(330, cmd_replacesprite<sprTypeWalkabout>);
  register_command(332, cmd_replacesprite<sprTypeWeapon>);
  register_command(340, cmd_replacesprite<sprTypeAttack>);
  register_command(342, cmd_replacesprite<sprTypeBoxBorder>);
  register_command(344, cmd_replacesprite<sprTypePortrait>);
  register_command(323, cmd_freesprite);
  register_command(324, cmd_placesprite);
  register_command(326, cmd_setspritepalette);
  register_command(328, cmd_setspriteframe);
  register_command(345, cmd_clonesprite);
  register_command(346, cmd_getspriteframe);
  register_command(347, cmd_spriteframecount);
}
