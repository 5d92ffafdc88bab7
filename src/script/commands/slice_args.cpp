/*
 * Gives the slice commands one way to turn script arguments into slices and slices back into
 * results. The argument lookups take their handle from command_arg, and a slice goes back out
 * through command_result. Freeing by handle makes its checks first and deletes last, so a refused
 * slice is left untouched.
 */
#include "script/commands/slice_args.h"

#include "core/errors.h"
#include "core/needs_script.h"
#include "gamedata/needs_game.h"
#include "script/command_table.h"
#include "script/handles.h"
#include "script/script_errors.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_handles.h"
#include "slices/slice_layout.h"

Slice* slice_arg(int32_t i, int level) { return get_handle_slice_quick(command_arg(i), level); }

Slice* typed_slice_arg(int32_t i, int32_t type) {
  return get_handle_typed_slice(command_arg(i), type, serrBadOp);
}

Slice* script_layer_slice() { return SliceTable.ScriptLayer; }

Slice* script_root_slice() { return SliceTable.Root ? SliceTable.Root : slice_tree_root; }

void return_slice(Slice* slice) { command_result = find_plotslice_handle(slice); }

bool valid_colour_code(int32_t value) {
  return bounds_check_arg(value, -60, 255, "color index (0-255) or UI color constant", "", serrBadOp);
}

void free_slice_of_handle(int32_t handle, bool only_sprites) {
  if (handle == 0) return;
  // Handle 0 has already been skipped without a report; a handle that finds no slice is reported
  // at serrWarn, not at the serrBadOp of the refusals below.
  Slice* slice = get_handle_slice_quick(handle, serrWarn);
  if (!slice) return;
  if (slice->Protect) {
    slice_error(slice, "is protected, can't be deleted", serrBadOp);
    return;
  }
  if (only_sprites && slice->SliceType != slSprite) {
    slice_error(slice, "isn't a sprite", serrBadOp);
    return;
  }
  DeleteSlice(&slice, 0);
}
