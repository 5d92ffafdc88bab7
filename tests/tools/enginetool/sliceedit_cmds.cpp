// Slice editor subcommands: the rows of the tree view and of the detail
// editor for a slice file, as the editor builds them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"
#include "tools/enginetool/enginetool.h"

namespace {

// A row's kind as the rows command prints it: "none", "int", ...
const char* slice_edit_rule_kind_name(int kind) {
  // Indexed directly by kind, so the entries must stay in the numeric order of the er constants,
  // with erLookup naming the last one, index 9. A kind added to the enum needs its name added here
  // at the same position.
  static const char* const kind_names[] = {"none",   "int",      "byte",           "string", "text",
                                           "bool",   "bytebool", "percent",        "singlepercent",
                                           "lookup"};
  // Both bounds are tested before indexing: kind 1 gives "int", while -1 or anything above
  // erLookup falls through to "?".
  if (kind >= 0 && kind <= erLookup) return kind_names[kind];
  return "?";
}

// Looks for an exact match from index from onward, so a file name or number in the earlier
// arguments is not taken for an option. Words that match nothing are ignored.
bool has_word(const EngineArgs& args, size_t from, const char* word) {
  for (size_t i = from; i < args.size(); ++i)
    if (args[i] == word) return true;
  return false;
}

// The tree under an editor root, as the editor holds a tree it opens.
struct EditedTree {
  SliceEditState state;
  Slice* top = nullptr;
  bool ok = false;

  // The palette comes first because the draw palette and the UI colours are both derived from it.
  // A path that is not a regular file leaves top null, which both commands test before using the
  // state.
  explicit EditedTree(const std::string& path) {
    default_master_palette(master_palette);
    setdrawpalette(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
    if (!std::filesystem::is_regular_file(path)) return;
    top = NewSlice(nullptr);
    // A false result does not discard the tree: the commands still print its rows and report the
    // partial load through exit code 3.
    ok = sliceloadfromfile(top, path, false, -1);
    state.editor_root = create_editor_root_slice(true, true);
    SetSliceParent(top, state.editor_root);
    RefreshSliceTreeScreenPos(state.editor_root);
    state.lookup_names.assign(1, "");
  }
  ~EditedTree() {
    // Detaching top from editor_root first lets the two trees be deleted separately. Without it,
    // deleting top would take a slice out of a tree that is deleted next.
    if (top) OrphanSlice(top);
    DeleteSlice(&top, 0);
    DeleteSlice(&state.editor_root, 0);
  }
};

int slice_tree_rows(const EngineArgs& args) {
  EditedTree tree(args[0]);
  if (!tree.top) return engine_fail("cannot read " + args[0]);
  SliceEditState& state = tree.state;
  state.show_positions = has_word(args, 1, "positions") ? -1 : 0;
  state.show_sizes = has_word(args, 1, "sizes") ? -1 : 0;
  state.show_typenames = has_word(args, 1, "typenames") ? -1 : 0;
  // The one inverted option: the root row is shown unless "noroot" is given, while the other three
  // are off until named.
  state.show_root = has_word(args, 1, "noroot") ? 0 : -1;
  Slice* target = nullptr;
  slice_editor_refresh(state, tree.top, target);
  for (const SliceEditLine& line : state.lines) {
    std::string out = line.caption;
    // A line can have no slice behind it; then only its caption is printed, without icon columns.
    if (line.slice)
      for (const SliceRowIcon& icon : slice_row_icons(line.slice)) out += "\t" + icon.tooltip;
    std::printf("%s\n", out.c_str());
  }
  std::fflush(stdout);
  return tree.ok ? 0 : 3;
}

int slice_detail_rows(const EngineArgs& args) {
  EditedTree tree(args[0]);
  if (!tree.top) return engine_fail("cannot read " + args[0]);
  int n = 0;
  try {
    n = std::stoi(args[1]);
  } catch (...) {
    return engine_fail("N must be a number");
  }
  Slice* slice = tree.top;
  // N counts steps from the top, so 0 is the top slice itself and 2 is reached after two calls.
  // The walk yields null once the tree runs out; a negative N skips the loop and is refused just
  // below.
  for (int i = 0; i < n && slice; ++i) slice = NextSliceInTree(slice, tree.top);
  if (n < 0 || !slice) return engine_fail("no slice " + args[1]);
  SliceEditState& state = tree.state;
  state.privileged = has_word(args, 2, "privileged") ? -1 : 0;
  state.collection_kind = state.privileged ? -1 : 0;
  const bool collapsed = has_word(args, 2, "collapsed");
  for (int32_t& open : state.section_expanded) open = collapsed ? 0 : -1;
  SliceDetailRows rows;
  slice_edit_detail_rows(rows, state, slice);
  for (size_t i = 0; i < rows.captions.size(); ++i) {
    // captions and rules are parallel arrays: entry i of each describes the same row.
    const SliceEditRule& r = rows.rules[i];
    std::printf("%s\t%s\t%d..%d\t%d\t%s\n", rows.captions[i].c_str(),
                slice_edit_rule_kind_name(r.kind), r.lower, r.upper, r.reset, r.helpkey.c_str());
  }
  std::fflush(stdout);
  return tree.ok ? 0 : 3;
}

const EngineCommand slice_tree_rows_command(
    "slice-tree-rows",
    "IN.slice [positions] [sizes] [typenames] [noroot]  (the slice editor's tree rows, one a "
    "line: the caption with its markup, then a tab before each icon's tooltip)",
    1, slice_tree_rows);
const EngineCommand slice_detail_rows_command(
    "slice-detail-rows",
    "IN.slice N [privileged] [collapsed]  (the detail editor's rows of slice N in tree order, "
    "sections open unless collapsed: caption, kind, lower..upper, reset, help key, tab-separated)",
    2, slice_detail_rows);

}  // namespace
