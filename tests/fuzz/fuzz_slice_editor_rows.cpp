// The slice editor on any slice file: the file is compared with a tree (as
// when an engine screen opens), then the tree view's rows and every slice's
// detail rows are built, as the editor shows them.
#include "fuzz/fuzz_harness.h"

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "sliceedit/slice_detail.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_editor_files.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/types/slice_io.h"

namespace {

// Goes through a file because the writer takes a path; each call overwrites the last seed's file,
// so the bytes are read back at once.
std::string slice_file_bytes(const fixtures::DocNode& top) {
  const std::string path = fuzz::scratch_dir() + "/seed.slice";
  fixtures::write_slice_file(path, top);
  return fixtures::read_file_bytes(path);
}

}  // namespace

std::vector<std::string> fuzz_seeds() {
  using fixtures::DocNode;
  using fixtures::slice_node;
  std::vector<std::string> seeds;
  seeds.push_back(slice_file_bytes(fixtures::slice_with_every_generic_key()));
  seeds.push_back(slice_file_bytes(fixtures::nested_slices(6)));
  // A hand-made tree of mixed slice types, with values such as a negative line width and a colour
  // of 300, above what a byte holds.
  seeds.push_back(slice_file_bytes(slice_node(
      {DocNode("type", "Container"), DocNode("collection_name", "menu"), DocNode("lookup", -100000)},
      {slice_node({DocNode("type", "Rectangle"), DocNode("bg", 300), DocNode("trans", 1)}),
       slice_node({DocNode("type", "Sprite"), DocNode("sprtype", -1), DocNode("dissolving", -1),
                   DocNode("blend", -1)}),
       slice_node({DocNode("type", "Layout")}, {slice_node({DocNode("type", "Text"), DocNode("s", "x")})}),
       slice_node({DocNode("type", "Panel"), DocNode("vertical", -1)}),
       slice_node({DocNode("type", "Line"), DocNode("w", -9)})})));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.slice", data, size);
  // The initialiser of a static runs once per process, so the palette, interface colours and font
  // are set for the first input and shared by all later ones.
  static const bool colours = [] {
    default_master_palette(master_palette);
    setdrawpalette(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
    return true;
  }();
  (void)colours;
  Slice* root = NewSlice();
  // The result is ignored: root exists even if the file is refused, and the rows are then built
  // for whatever it holds.
  sliceloadfromfile(root, path, false);
  SliceEditState state;
  // state only borrows root, which is deleted at the end, so state must not be used after that.
  state.editor_root = root;
  state.lookup_names = {"", "one"};
  state.show_positions = state.show_sizes = -1;
  // Opens every section, so that the rows a closed section would hide are built as well.
  for (int32_t& open : state.section_expanded) open = -1;
  // The tree is compared with the very file it was loaded from.
  slice_tree_differs_from_file(root, path);
  RefreshSliceTreeScreenPos(root);
  Slice* target = nullptr;
  slice_editor_refresh(state, root, target);
  SliceDetailRows rows;
  int visited = 0;
  // At most 200 slices get detail rows, which bounds the time for one input: of a tree of 500, the
  // first 200 in tree order are visited. The same rows object serves them all.
  for (Slice* s = root; s && visited < 200; s = NextSliceInTree(s, root), ++visited) {
    slice_row_icons(s);
    slice_edit_detail_rows(rows, state, s);
  }
  DeleteSlice(&root, 0);
  fuzz::trim_log();
  return 0;
}
