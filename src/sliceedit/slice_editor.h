// The in-game slice editor: its record, the entry point and the loop that
// lets an author browse and change a live slice tree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "core/xypair.h"
#include "menus/slice_picker.h"
#include "slices/slice_lookup_codes.h"

struct Frame;
struct Slice;

// Row kinds of the tree menu.
enum SliceEditLineKind : int32_t {
  slEditLineSlice = 1,
  slEditLineExit = 2,
  slEditLineFile = 3,
  slEditLineName = 4,
  slEditLineSettings = 5,
};

struct SliceEditLine {
  std::string caption;
  Slice* slice = nullptr;
  int32_t kind = 0;
  int32_t depth = 0;
  // Pixels of the caption without the blanks left for icons; -1 until the
  // row is first drawn, so a rebuild of a large tree measures only the rows
  // on screen.
  int32_t width = 0;
  int32_t icon_blanks = 0;   // the blanks at the end of caption kept for icons
};

// Icon sheets: slice types, fill modes, cover modes, blend modes, other.
enum SliceEditIconSheet : int32_t {
  iconsSliceTypes = 0,
  iconsFillModes = 1,
  iconsCoverModes = 2,
  iconsBlendModes = 3,
  iconsOther = 4,
};

// Booleans are -1/0.
struct SliceEditState {
  int32_t collection_kind = 0;
  std::string collection_file;
  int32_t unchanged = 0;
  int32_t section_expanded[11] = {};
  int32_t tool = 1;            // 1 Pick, 2 Move, 3 Resize, 4 Pan
  int32_t popup = 0;           // 2 while the picker is open
  int32_t mouse_zone = 0;      // 1 the view, 0 the rows, 2 the popup
  int32_t tooltip_allowed = 0;
  std::string tooltip;
  int32_t nested = 0;
  Slice* editor_root = nullptr;
  int32_t hide_mode = 0;
  int32_t show_root = -1;
  int32_t show_ants = -1;
  int32_t show_sizes = 0;
  int32_t show_positions = 0;
  int32_t show_typenames = 0;
  int32_t privileged = 0;
  int32_t force_refresh = 0;
  int32_t lookup_typing = 0;
  double lookup_typing_time = 0;
  std::vector<std::string> lookup_names;
  std::vector<SpecialLookupCode> special_codes;
  std::vector<Frame*> icons[5];   // each sheet's cells: one Frame array, element 0 holds it
  std::vector<SliceEditLine> lines;
  MenuState state;
  // The popup of the Pick tool: the slices under a click.
  SlicePickerMenu picker;
  // The slice the cursor goes to at the next rebuild.
  Slice* cursor_target = nullptr;
  // The hovered slice of this tick.
  Slice* hovered = nullptr;
  int32_t entry_was_32bit = 0;

  SliceEditState() = default;
  SliceEditState(const SliceEditState&) = delete;
  SliceEditState& operator=(const SliceEditState&) = delete;
  ~SliceEditState();
};

enum SliceEditTool : int32_t { toolPick = 1, toolMove = 2, toolResize = 3, toolPan = 4 };

// ---- Module data -----------------------------------------------------------------

// The types this editor offers: the program's editable_slice_types
// (game/static_tables.h), with Layout appended for a privileged editor.
extern std::vector<int32_t> offered_slice_types;
// Where the last editor root was; each new one starts there.
extern XYPair editor_view_origin;
// The copied slices (the children of this parentless slice), or null.
extern Slice* slice_clipboard;
// The ten types offered to every editor.
void reset_editable_slice_types(bool privileged);

// ---- The editor --------------------------------------------------------------------

// edit_slice_tree is declared in core/needs_sliceedit.h.
Slice* create_editor_root_slice(bool solid, bool game_size);
void slice_editor_main(SliceEditState& state, Slice*& root, Slice* select);
Slice* slice_editor_cursor_slice(SliceEditState& state);
void slice_editor_common_keys(SliceEditState& state, Slice*& root, MenuState& menu, bool limited);
void slice_editor_focus_view(SliceEditState& state, Slice* root);
void slice_editor_save_settings(SliceEditState& state);
void slice_editor_read_settings(SliceEditState& state);

// The start of the loop: settings, icons, lookup names and the menu set-up.
void slice_editor_begin(SliceEditState& state, Slice* root, Slice* select);
// One tick of the loop after the input update (steps 2 to 19). False once the
// author leaves; the caller then runs slice_editor_end.
bool slice_editor_tick(SliceEditState& state, Slice*& root);
void slice_editor_end(SliceEditState& state);
// Draws the view, the rows, the tool bar and the hint line on page.
void slice_editor_draw(SliceEditState& state, Slice* root, int page);

// The tool bar and the hint line texts.
std::string slice_editor_toolbar_text(SliceEditState& state);
std::string slice_editor_hint_text(SliceEditState& state);

// Whether a slice fills its parent along an axis (1 horizontally, 2
// vertically): its Fill is set and its FillMode is not the other axis's.
bool slice_editor_axis_flag(const Slice* slice, int axis);

// Enter, Space, the use key or a click on the cursor row.
bool slice_editor_enter_or_click(MenuState& state);

// The editor's screens are modal loops of their own: with "-autosnap N" each
// writes a checkpoint screenshot every N ticks, as the main loop does, so an
// unattended run shows what the author saw.
void slice_editor_autosnap();
