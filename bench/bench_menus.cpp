// Menu drawing and list cursors: one draw_menu of a 30-item game menu, one
// standardmenu of 30 captions, and one tick of the selectable cursor over a
// 30-item menu; beside them, printing the visible captions alone (the floor
// of any menu drawing). One plank_keyboard_nav over a list of 600 planks,
// beside one find_all_planks of the same list (every key press searches the
// list at least once). Goal: each under 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backends/input_state.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "menus/list_menus.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/plank_menus.h"
#include "slices/planks.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/text_slice.h"
#include "support/backends_state_hooks.h"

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
    // The player's default font, so that captions are really drawn.
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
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

// A 300-wide list of 600 planks, 10 pixels apart, each holding its caption.
struct PlankList {
  Slice* root = nullptr;
  std::vector<Slice*> rows;
  PlankList() {
    root = NewSlice(nullptr);
    root->Width = 300;
    root->Height = 6000;
    for (int i = 0; i < 600; ++i) {
      Slice* row = NewSlice(root);
      row->Y = 10 * i;
      row->Width = 300;
      row->Height = 10;
      row->Lookup = SL_PLANK_HOLDER;
      Slice* caption = NewSliceByType(slText, row, 0);
      ChangeTextSlice(caption, "Plank number " + std::to_string(i));
      rows.push_back(row);
    }
    RefreshSliceTreeScreenPos(root);
  }
  ~PlankList() { DeleteSlice(&root); }
};

constexpr int kDownKey = 80, kUpKey = 72;

// Down and Up in turn from the middle of the list, so that every press moves.
void BM_PlankKeyboardNav600(benchmark::State& s) {
  PlankList list;
  reset_input_state();
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
  PlankMenuState state;
  state.m = list.root;
  state.cur = list.rows[300];
  bool down = true;
  for (auto _ : s) {
    for (auto& k : real_input.kb.keys) k = 0;
    real_input.kb.keys[down ? kDownKey : kUpKey] = 7;
    benchmark::DoNotOptimize(plank_keyboard_nav(state));
    down = !down;
  }
  for (auto& k : real_input.kb.keys) k = 0;
  if (state.cur != list.rows[300] && state.cur != list.rows[301]) s.SkipWithError("the cursor did not move by one");
}
BENCHMARK(BM_PlankKeyboardNav600);

void BM_FindAllPlanks600(benchmark::State& s) {
  PlankList list;
  PlankMenuState state;
  state.m = list.root;
  std::vector<Slice*> planks;
  for (auto _ : s) {
    planks.clear();
    find_all_planks(state, nullptr, planks);
    benchmark::DoNotOptimize(planks.data());
  }
  if (planks.size() != 600) s.SkipWithError("not every plank was found");
}
BENCHMARK(BM_FindAllPlanks600);

}  // namespace
