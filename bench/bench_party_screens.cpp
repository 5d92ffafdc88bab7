// The browser and the item screen: build_listing of a folder of 3 000 files
// and 200 folders (goal under 1 s) beside std::sort of the same names by
// natural compare, and one item_screen_refresh of 600 inventory planks
// (goal under 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/textcodes.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "menus/browse_listing.h"
#include "menus/item_screen.h"
#include "menus/plank_menus.h"
#include "slices/slice.h"
#include "storage/folders.h"
#include "support/game_state_hooks.h"

namespace {

namespace fs = std::filesystem;

// Times two kinds of list building on data made beforehand. BigFolder is filled once, on the first
// big_folder() call, and serves two benchmarks: one lists it from the disk, the other sorts the
// names kept in memory. The item screen benchmark uses no files; it sets up the global game data
// and a small slice tree, then refreshes that same tree in each iteration.
struct BigFolder {
  fs::path dir;
  std::vector<std::string> names;
  BigFolder() {
    // The process id gives each running copy its own folder, so that one ending can't delete files
    // another is still listing.
    dir = fs::temp_directory_path() / ("qnd_bench_browse_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int i = 0; i < 3000; ++i) {
      const std::string name = (i % 2 ? "Track " : "track ") + std::to_string(i % 1500) + ".txt";
      names.push_back(name + std::to_string(i));
      // The leading number keeps the files apart: i = 0 and i = 1500 both make "track 0.txt", and
      // without it the second would overwrite the first.
      std::ofstream(dir / (std::to_string(i) + "_" + name), std::ios::binary) << "x";
    }
    for (int i = 0; i < 200; ++i) fs::create_directories(dir / ("Folder " + std::to_string(i)));
  }
  ~BigFolder() {
    std::error_code ec;
    // The error_code overload doesn't throw on a failed removal; an exception leaving a destructor
    // would end the program.
    fs::remove_all(dir, ec);
  }
};

BigFolder& big_folder() {
  static BigFolder folder;
  return folder;
}

void BM_BuildListing3200(benchmark::State& s) {
  BigFolder& folder = big_folder();
  for (auto _ : s) {
    BrowserState state;
    state.mode = browseAny;
    state.fmask = "*.txt";
    state.nowdir = folder.dir.string() + "/";
    std::vector<BrowseMenuEntry> entries;
    build_listing(entries, state);
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_BuildListing3200)->Unit(benchmark::kMillisecond);

void BM_StdSortNatural3200(benchmark::State& s) {
  BigFolder& folder = big_folder();
  for (auto _ : s) {
    // A fresh copy each time, since later iterations would otherwise sort names already in order;
    // the copying is timed too.
    std::vector<std::string> names = folder.names;
    for (int i = 0; i < 200; ++i) names.push_back("Folder " + std::to_string(i));
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_compare(a, b, true) < 0; });
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_StdSortNatural3200)->Unit(benchmark::kMillisecond);

void BM_ItemScreenRefresh600(benchmark::State& s) {
  gen.assign(gen_length, 0);
  // Has to follow the assign, which zeroes the whole array.
  gen[85] = 599;
  reset_game_state_records();
  clean_inventory(inventory);
  Slice* root = NewSlice(nullptr);
  root->Width = 530;
  root->Height = 268;
  Slice* list = NewSliceByType(slGrid, root, SL_ITEM_ITEMLIST);
  list->Width = 500;
  list->Height = 1600;
  Slice* templ = NewSlice(list);
  templ->Lookup = SL_PLANK_HOLDER;
  templ->Template = 1;
  templ->Width = 97;
  templ->Height = 8;
  NewSliceByType(slText, templ, SL_PLANK_MENU_SELECTABLE);
  ItemScreenState state;
  state.m = root;
  state.is_plank = is_item_plank;
  state.state_callback = set_item_plank_look;
  for (auto _ : s) item_screen_refresh(state);
  DeleteSlice(&root, 0);
}
BENCHMARK(BM_ItemScreenRefresh600)->Unit(benchmark::kMillisecond);

}  // namespace
