// What the slot menu reads when it opens on 1 000 used slots of about 60 KB
// each (previews and the map names' text codes) beside 1 000 plain lazy
// loads of the same files. Goal: the menu at most twice the loads, under
// 1.5 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "savegame/save_slots.h"
#include "savegame/slot_menu.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

constexpr int kSlots = 1000;
std::string folder;

void write_slot(const std::string& path) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode_int(root, "ver", 7);
  Reload::Node* state = Reload::appendchildnode(root, "state");
  Reload::appendchildnode_int(state, "current_map", 0);
  Reload::Node* playtime = Reload::appendchildnode(state, "playtime");
  Reload::appendchildnode_int(playtime, "hours", 3);
  Reload::Node* party = Reload::appendchildnode(root, "party");
  for (int p = 0; p < 41; ++p) {
    Reload::Node* s = Reload::appendchildnode_int(party, "slot", p);
    Reload::appendchildnode_int(s, "id", p);
    Reload::appendchildnode(s, "name", "Hero");
    Reload::appendchildnode_int(s, "lev", 5);
  }
  // The bulk of a save: script globals.
  Reload::Node* globals = Reload::appendchildnode(Reload::appendchildnode(root, "script"), "globals");
  for (int g = 0; g < 2900; ++g)
    Reload::appendchildnode_int(Reload::appendchildnode_int(globals, "global", g), "int", g * 7 + 100000);
  Reload::SerializeBin(path, doc);
  Reload::FreeDocument(doc);
}

// The game's data in a folder of its own, as a game being played has it:
// the map names' lump with map 0 named by a text code. A lump missing from a
// folder of 1 000 saves would be looked for in every name there.
void write_map_names(const std::string& path) {
  const std::string title = "${P0} at home";
  std::string record(80, '\0');
  record[0] = char(title.size());
  title.copy(&record[1], title.size());
  std::ofstream(path, std::ios::binary) << record;
}

void setup() {
  if (!folder.empty()) return;
  folder = (std::filesystem::temp_directory_path() / "qnd_bench_slot_menu").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/game");
  std::filesystem::create_directories(folder + "/saves");
  savedir = folder + "/saves";
  old_savefile = folder + "/saves/game.sav";
  workingdir = tmpdir = folder + "/game/";
  game_lump_prefix = folder + "/game/game";
  write_map_names(game_lump_prefix + ".mn");
  gen.assign(gen_length, 0);
  gen[197] = kSlots;
  write_slot(save_slot_file(0));
  for (int s = 1; s < kSlots; ++s)
    std::filesystem::copy_file(save_slot_file(0), save_slot_file(s),
                               std::filesystem::copy_options::overwrite_existing);
}

void BM_SlotMenuOn1000Slots(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    SlotMenuSetup menu = slot_menu_setup(true, false);
    benchmark::DoNotOptimize(menu.rows.data());
  }
  state.counters["slot_bytes"] = double(std::filesystem::file_size(save_slot_file(0)));
}
BENCHMARK(BM_SlotMenuOn1000Slots)->Unit(benchmark::kMillisecond);

void BM_LazyLoad1000Slots(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    for (int s = 0; s < kSlots; ++s) {
      Reload::Doc* doc = Reload::loaddocument(save_slot_file(s), Reload::optQuietIfMissing);
      benchmark::DoNotOptimize(Reload::GetChildByName(Reload::DocumentRoot(doc), "ver"));
      Reload::FreeDocument(doc);
    }
  }
}
BENCHMARK(BM_LazyLoad1000Slots)->Unit(benchmark::kMillisecond);

}  // namespace
