// Stand-ins for the parts of the slice editor that are not built yet: its
// settings and tools menu shows nothing and changes nothing.
#include "core/standin.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_menus.h"

void slice_editor_settings_menu(SliceEditState& state, Slice*&, bool) {
  NOT_YET("slice_editor_settings_menu");
  slice_editor_save_settings(state);
}
