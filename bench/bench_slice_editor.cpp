// The slice editor on a tree of 2 000 Rectangle slices (200 rows of 10): one
// editor tick's worth of work, the rebuild of every row of the tree view
// plus a frame (the tree, the ants, the visible rows, the tool bar), beside
// drawing the tree alone. BM_DrawTreeAlone reports "ours_per_peer", the
// editor's time divided by the tree's; the goal is at most 2.
#include <benchmark/benchmark.h>

#include <vector>

#include "peer_ratio.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "sliceedit/slice_editor.h"
#include "sliceedit/slice_tree_rows.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/rectangle_slice.h"

namespace {

struct EditedTree {
  SliceEditState state;
  Slice* root = nullptr;

  EditedTree() {
    static const bool up = [] {
      set_gfxio_defaults();
      mode_setup();
      default_master_palette(master_palette);
    setdrawpalette(master_palette);
      DefaultUIColors(master_palette, uilook, boxlook);
      std::vector<int32_t> font;
      get_default_game_font(font);
      setfont(font);
      // The pages go with the program, so the leak checker sees none left.
      static struct Teardown {
        ~Teardown() { mode_teardown(); }
      } teardown;
      return true;
    }();
    (void)up;
    root = NewSlice(nullptr);
    root->Width = 320;
    root->Height = 200;
    root->Visible = 1;
    for (int r = 0; r < 200; ++r) {
      Slice* row = NewSlice(root);
      row->Y = r * 10;
      row->Height = 10;
      row->Width = 320;
      row->Visible = 1;
      for (int c = 0; c < 10; ++c) {
        RectangleSliceData dat;
        dat.bgcol = 1 + (r + c) % 200;
        Slice* cell = NewRectangleSlice(row, dat);
        cell->X = c * 30;
        cell->Width = 28;
        cell->Height = 8;
        cell->Visible = 1;
      }
    }
    state.editor_root = create_editor_root_slice(true, false);
    SetSliceParent(root, state.editor_root);
    state.lookup_names.assign(1, "");
    state.state.autosize = -1;
    state.state.hover_filter = slice_editor_row_hit;
    state.state.hover_filter_data = &state;
    state.state.pt = 300;
    RefreshSliceTreeScreenPos(state.editor_root);
  }
  ~EditedTree() {
    OrphanSlice(root);
    DeleteSlice(&root, 0);
    DeleteSlice(&state.editor_root, 0);
  }
};

void BM_EditorRowsAndFrame(benchmark::State& st) {
  EditedTree t;
  double total = 0;
  for (auto _ : st) {
    total += peer_ratio::seconds([&] {
      Slice* target = nullptr;
      RefreshSliceTreeScreenPos(t.state.editor_root);
      slice_editor_refresh(t.state, t.root, target);
      slice_editor_draw(t.state, t.root, vpage);
    });
  }
  st.SetItemsProcessed(st.iterations() * 2000);
  peer_ratio::record_ours("editor", total, st);
}
BENCHMARK(BM_EditorRowsAndFrame)->Unit(benchmark::kMillisecond);

void BM_DrawTreeAlone(benchmark::State& st) {
  EditedTree t;
  double total = 0;
  for (auto _ : st) total += peer_ratio::seconds([&] { DrawSlice(t.state.editor_root, vpage); });
  st.SetItemsProcessed(st.iterations() * 2000);
  peer_ratio::report_peer("editor", total, st);
}
BENCHMARK(BM_DrawTreeAlone)->Unit(benchmark::kMillisecond);

}  // namespace
