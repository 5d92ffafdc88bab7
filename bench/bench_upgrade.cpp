// The upgrader on a game already in the current format, beside copying the
// game's folder into the working folder, which every opening of a game
// does first. Goal: the upgrade of a current game costs less than that copy
// (counter upgrade_vs_copy below 1).
//
// BM_upgrade_hero_portraits/N: the same game with N heroes stored as ".dt0"
// records and the fix bit of hero portraits clear, so that the upgrade reads
// and writes every hero once, into "heroes.reld" too. Goal: the time a hero
// (ms_per_hero) stays flat from 250 to 2000 heroes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/debuglog.h"
#include "gamedata/general_settings.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrader.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/records.h"

namespace fs = std::filesystem;

namespace {

// Packs each value as two bytes, low byte first: 632 (0x0278) becomes 78 02. The cast to uint16_t
// keeps a negative value from spreading its sign into the high byte, so -1 becomes FF FF.
std::string words(const std::vector<int16_t>& values) {
  std::string out;
  for (int16_t v : values) {
    out += char(uint16_t(v) & 0xFF);
    out += char(uint16_t(v) >> 8);
  }
  return out;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the file
// can be read or copied straight after.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A current game of 20 maps: every lump the upgrader looks at, each fix bit
// set, and tile layers and sprite-sized lumps for the copy to carry.
fs::path make_game(const std::string& folder = "qnd_bench_upgrade") {
  const fs::path dir = fs::temp_directory_path() / folder / "game.rpgdir";
  // Clears the whole scratch folder, including the working and copy folders an earlier run left
  // beside the game.
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  std::vector<int16_t> g(500, 0);
  // The highest map number, matching the 20 maps (0 to 19) written by the loop at the end.
  g[0] = 19;
  g[95] = 23;
  g[89] = 16;
  g[79] = 0;
  g[5] = 257;
  // The length 7 is spelled out because the literal holds zero bytes; without it the string would
  // stop after the first three.
  std::string gen = std::string("\xFD\x99\x99\x00\x00\xE8\x03", 7) + words(g);
  put(dir / "archinym.lmp", "game\nbench\n");
  put(dir / "game.gen", gen);
  // These lengths agree with the lumps made below: 632 for attack.bin, 84 for game.stf, 32 for
  // songdata.bin, and 858 for the hero records of the other benchmark. Change them together.
  put(dir / "binsize.bin",
      words({632, 84, 32, 34, 764, 56, 68, 126, 422, 38, 858, 744, 480, 314, 70}));
  // Four full bytes and two more bits: 34 fix bits set, counted from the low bit of the first
  // byte.
  put(dir / "fixbits.bin", std::string("\xFF\xFF\xFF\xFF\x03", 5));
  put(dir / "game.fnt", std::string("\xFD\x99\x99\x00\x00\x00\x08", 7) + std::string(2048, '\0'));
  put(dir / "palettes.bin", words({4, 768}) + std::string(768, '\x20'));
  std::vector<int16_t> ui(63, 3);
  put(dir / "uicolors.bin", words(ui));
  put(dir / "attack.bin", std::string(632 * 50, '\0'));
  put(dir / "songdata.bin", std::string(32 * 10, '\0'));
  put(dir / "menus.bin", std::string(56, '\0'));
  put(dir / "menuitem.bin", std::string(68 * 10, '\0'));
  put(dir / "game.veh", std::string(80 * 2, '\0'));
  put(dir / "game.stf", std::string(84 * 10, '\0'));
  for (const char* ext : {"say", "dt0", "dt1", "itm", "dt6", "for", "tap", "map", "dox", "pal", "mas"})
    put(dir / (std::string("game.") + ext), std::string(2000, '\0'));
  for (int sprite = 0; sprite < 8; ++sprite)
    put(dir / ("game.pt" + std::to_string(sprite)), std::string(200000, char(sprite)));
  for (int m = 0; m < 20; ++m) {
    char number[3];
    std::snprintf(number, sizeof number, "%02d", m);
    // Seven header bytes, the size 100 by 100 as two words, then three layers of 10000 bytes:
    // 30011 bytes in all.
    const std::string tiles = std::string(7, '\0') + words({100, 100}) + std::string(3 * 10000, '\x05');
    for (const char* letter : {"t", "p", "e"}) put(dir / ("game." + std::string(letter) + number), tiles);
    put(dir / ("game.l" + std::string(number)), std::string(7 + 3600, '\0'));
    put(dir / ("game.n" + std::string(number)), std::string(7 + 36 * 38, '\0'));
    put(dir / ("game.d" + std::string(number)), std::string(7 + 2000, '\0'));
  }
  return dir;
}

struct Game {
  // Must stay declared before work, whose initialiser uses it; members are initialised in
  // declaration order.
  fs::path source = make_game();
  fs::path work = source.parent_path() / "playing.tmp";
  Game() {
    fs::create_directories(work);
    fs::create_directories(source.parent_path() / "tmp");
    tmpdir = (source.parent_path() / "tmp").string() + "/";
    log_dir = tmpdir;
    copyfiles(source.string(), work.string());
    // The trailing slash is needed, as file names are appended directly, here to make the lump
    // prefix.
    workingdir = work.string() + "/";
    game_lump_prefix = workingdir + "game";
  }
};

// Built on first use. Later calls do not point the folder globals back here, so
// BM_upgrade_hero_portraits, which moves them to its own folder, has to run after the benchmark
// that uses this game.
Game& game() {
  static Game g;
  return g;
}

void BM_upgrade_current_game(benchmark::State& state) {
  Game& g = game();
  double upgrade_seconds = 0, copy_seconds = 0;
  for (auto _ : state) {
    gen.assign(500, 0);
    // Drops what the previous iteration left in memory, so each upgrade starts from the files.
    // This happens before the clock starts and is not in upgrade_ms.
    clear_record_sizes_cache();
    clear_stored_fixbits();
    close_general_reld();
    bload_array(game_lump_prefix + ".gen", gen, "no general data");
    const auto start = std::chrono::steady_clock::now();
    upgrade(false);
    // Inside the timed stretch, so the cost of closing the document counts towards the upgrade.
    close_general_reld();
    const auto middle = std::chrono::steady_clock::now();
    // Emptying the target folder belongs to neither side of the comparison, so it falls between
    // the two clock readings and outside the library's timer too.
    state.PauseTiming();
    const fs::path copy = g.source.parent_path() / "copy.tmp";
    fs::remove_all(copy);
    fs::create_directories(copy);
    state.ResumeTiming();
    const auto copy_start = std::chrono::steady_clock::now();
    copyfiles(g.source.string(), copy.string());
    const auto end = std::chrono::steady_clock::now();
    upgrade_seconds += std::chrono::duration<double>(middle - start).count();
    copy_seconds += std::chrono::duration<double>(end - copy_start).count();
  }
  state.counters["upgrade_ms"] = 1000 * upgrade_seconds / double(state.iterations());
  state.counters["copy_ms"] = 1000 * copy_seconds / double(state.iterations());
  state.counters["upgrade_vs_copy"] = copy_seconds > 0 ? upgrade_seconds / copy_seconds : 0;
}
BENCHMARK(BM_upgrade_current_game)->Unit(benchmark::kMillisecond);

void BM_upgrade_hero_portraits(benchmark::State& state) {
  const int heroes = int(state.range(0));
  // A folder of its own, so that rebuilding the game does not disturb the one game() keeps.
  const fs::path source = make_game("qnd_bench_hero_pass");
  put(source / "game.dt0", std::string(size_t(858) * size_t(heroes), '\0'));
  put(source / "fixbits.bin", std::string("\xFF\xFB\xFF\xFF\x03", 5));   // bit 10 clear
  const fs::path work = source.parent_path() / "playing.tmp";
  fs::create_directories(source.parent_path() / "tmp");
  tmpdir = (source.parent_path() / "tmp").string() + "/";
  log_dir = tmpdir;
  workingdir = work.string() + "/";
  game_lump_prefix = workingdir + "game";
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy each time: the source has the fix bit clear and no "heroes.reld", so every
    // iteration has the full hero pass to do again.
    fs::remove_all(work);
    fs::create_directories(work);
    copyfiles(source.string(), work.string());
    gen.assign(500, 0);
    clear_record_sizes_cache();
    clear_stored_fixbits();
    close_general_reld();
    bload_array(game_lump_prefix + ".gen", gen, "no general data");
    // The highest hero number, 249 for 250 heroes. It is set after bload_array, which would
    // otherwise replace it with the zero stored in the file.
    gen[35] = heroes - 1;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    upgrade(false);
    close_general_reld();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Half a second over 2 iterations of 250 heroes gives 1 ms a hero.
  state.counters["ms_per_hero"] = 1000 * seconds / double(state.iterations()) / heroes;
  // This overload of file_size throws when the file is missing, so the benchmark cannot end
  // quietly if the pass wrote no "heroes.reld".
  state.counters["heroes_reld_kb"] = double(fs::file_size(work / "heroes.reld")) / 1024;
}
BENCHMARK(BM_upgrade_hero_portraits)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
