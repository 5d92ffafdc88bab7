// Menu drawing and list cursors: one draw_menu of a 30-item game menu, one
// standardmenu of 30 captions, and one tick of the selectable cursor over a
// 30-item menu; beside them, printing the visible captions alone (the floor
// of any menu drawing). Goal: each under 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"

namespace {

struct BenchPage {
  int page;
  ~BenchPage() { free_page(page); }
};

int bench_page() {
  static BenchPage holder{[] {
    RGBcolor pal[256];
    default_master_palette(pal);
    DefaultUIColors(pal, uilook, boxlook);
    Frame* f = frame_new(320, 200, 1, true);
    const int p = register_page(f);
    frame_unload(&f);
    return p;
  }()};
  return holder.page;
}

void BM_DrawMenu(benchmark::State& s) {
  const int page = bench_page();
  MenuDef menu;
  for (int i = 0; i < 30; ++i) append_menudef_item(menu, "Item number " + std::to_string(i));
  MenuState state;
  setup_menustate_for_menudef(state, menu);
  for (auto _ : s) draw_menu(menu, state, page);
}
BENCHMARK(BM_DrawMenu);

void BM_StandardMenu(benchmark::State& s) {
  const int page = bench_page();
  std::vector<BasicMenuItem> items(30);
  for (int i = 0; i < 30; ++i) items[i].text = "Item number " + std::to_string(i);
  MenuState state;
  state.last = 29;
  state.size = 17;
  for (auto _ : s) standardmenu(items, state, 0, 0, page, MenuOptions{});
}
BENCHMARK(BM_StandardMenu);

void BM_SelectableCursor(benchmark::State& s) {
  MenuDef menu;
  for (int i = 0; i < 30; ++i) append_menudef_item(menu, "x");
  for (int i = 0; i < 30; i += 3) menu.items[i]->unselectable = -1;
  MenuState state;
  setup_menustate_for_menudef(state, menu);
  for (auto _ : s) benchmark::DoNotOptimize(handle_menu_cursor(state, menu));
}
BENCHMARK(BM_SelectableCursor);

void BM_PrintVisibleCaptions(benchmark::State& s) {
  const int page = bench_page();
  for (auto _ : s)
    for (int i = 0; i < 18; ++i) edgeprint("Item number " + std::to_string(i), 8, 8 + i * 10, 15, page);
}
BENCHMARK(BM_PrintVisibleCaptions);

}  // namespace
