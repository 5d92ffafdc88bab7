// A slice tree the size of a plank menu, 200 rows of 10 Rectangle slices
// (2 000 drawn slices under one clipping list), laid out and drawn once per
// frame on a 320 x 200 page, beside plain rectangle fills of the same
// rectangles. The gap between BM_DrawPlankTree and BM_FillSameRectangles,
// divided by the 2 000 items both report, is what the tree costs per slice;
// BM_DrawPlankTreeContainers shows the traversal alone, with nothing painted.
// BM_DrawHugeLineSlice draws one Line slice of a script-set size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/line_slice.h"
#include "slices/types/rectangle_slice.h"

namespace {

constexpr int kRows = 200;
constexpr int kColumns = 10;
constexpr int kDrawn = kRows * kColumns;

struct PlankTree {
  Slice* root = nullptr;
  int page = -1;
  std::vector<RectType> cells;   // the drawn rectangles, after one layout

  explicit PlankTree(bool rectangles) {
    set_gfxio_defaults();
    Frame* fr = frame_new(320, 200, 1, true);
    page = register_page(fr);
    frame_unload(&fr);

    root = NewSlice(nullptr);
    root->Width = 320;
    root->Height = 200;
    // The list: a clipping box that the rows scroll inside, as a menu's
    // scrolled area does; most rows lie below it.
    Slice* list = NewSlice(root);
    list->X = 8;
    list->Y = 8;
    list->Width = 304;
    list->Height = 184;
    list->Clip = 1;
    for (int r = 0; r < kRows; ++r) {
      Slice* row = NewSlice(list);
      row->Y = r * 10;
      row->Height = 10;
      row->Fill = 1;
      row->FillMode = sliceFillHoriz;
      for (int c = 0; c < kColumns; ++c) {
        Slice* cell = nullptr;
        if (rectangles) {
          RectangleSliceData dat;
          dat.bgcol = 1 + (r + c) % 200;
          dat.border = -2;   // no border: the same pixels as a plain fill
          cell = NewRectangleSlice(row, dat);
        } else {
          cell = NewSlice(row);
        }
        cell->X = c * 30;
        cell->Y = 1;
        cell->Width = 28;
        cell->Height = 8;
      }
    }
    RefreshSliceTreeScreenPos(root);
    for (Slice* row = list->FirstChild; row; row = row->NextSibling)
      for (Slice* cell = row->FirstChild; cell; cell = cell->NextSibling)
        cells.push_back({cell->ScreenX, cell->ScreenY, cell->Width, cell->Height});
  }
  ~PlankTree() {
    DeleteSlice(&root);
    free_page(page);
  }
};

void BM_LayoutPlankTree(benchmark::State& state) {
  PlankTree tree(true);
  for (auto _ : state) {
    RefreshSliceTreeScreenPos(tree.root, true, true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDrawn);
}
BENCHMARK(BM_LayoutPlankTree);

void BM_DrawPlankTree(benchmark::State& state) {
  PlankTree tree(true);
  for (auto _ : state) {
    DrawSlice(tree.root, tree.page);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDrawn);
}
BENCHMARK(BM_DrawPlankTree);

void BM_DrawPlankTreeContainers(benchmark::State& state) {
  PlankTree tree(false);
  for (auto _ : state) {
    DrawSlice(tree.root, tree.page);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDrawn);
}
BENCHMARK(BM_DrawPlankTreeContainers);

// The peer: the same 2 000 rectangles filled directly, under the same clip.
void BM_FillSameRectangles(benchmark::State& state) {
  PlankTree tree(false);
  Frame* fr = vpage_frame(tree.page);
  for (auto _ : state) {
    setclip(8, 8, 8 + 304 - 1, 8 + 184 - 1, fr);
    int colour = 1;
    for (const RectType& r : tree.cells) rectangle(fr, r.x, r.y, r.wide, r.high, colour++ % 200 + 1);
    setclip(0, 0, 319, 199, fr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDrawn);
}
BENCHMARK(BM_FillSameRectangles);

// A Line slice that a script made 10^9 pixels wide (and 150 tall), drawn
// once per frame on a 320 x 200 page: only the few hundred points that can
// land on the page are walked, so a frame costs microseconds, not the
// seconds a walk of every point took. Goal: well under 1 ms a frame.
void BM_DrawHugeLineSlice(benchmark::State& state) {
  set_gfxio_defaults();
  Frame* fr = frame_new(320, 200, 1, true);
  const int page = register_page(fr);
  frame_unload(&fr);
  Slice* root = NewSlice(nullptr);
  root->Width = 320;
  root->Height = 200;
  Slice* line = NewLineSlice(root, LineSliceData{5});
  line->X = -int32_t(state.range(0) / 2);
  line->Y = 20;
  line->Width = int32_t(state.range(0));
  line->Height = 150;
  RefreshSliceTreeScreenPos(root);
  for (auto _ : state) {
    DrawSlice(root, page);
    benchmark::ClobberMemory();
  }
  state.counters["wide"] = double(state.range(0));
  DeleteSlice(&root);
  free_page(page);
}
BENCHMARK(BM_DrawHugeLineSlice)->Arg(1000)->Arg(1000000000)->Unit(benchmark::kMicrosecond);

}  // namespace
