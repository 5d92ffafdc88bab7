/*
 * Builds changed copies of the demo game and runs the player on them with prepared key input. A
 * script set from demo_scripts_with goes into write_demo_variant, which writes the demo.rpgdir
 * that both run functions name, so it has to be called first. The runs differ in their input:
 * run_demo_variant takes finished recording bytes, such as those from key_presses, while
 * play_demo_until takes a key plan and stops on matching output.
 */
#include "debug/support_demo_variants.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"

fixtures::ScriptSet demo_scripts_with(fixtures::ScriptSource new_game) {
  fixtures::ScriptSet set;
  set.scripts.push_back(std::move(new_game));
  for (int32_t id : {2, 3}) {
    fixtures::ScriptSource idle;
    idle.id = id;
    idle.name = "idle" + std::to_string(id);
    set.scripts.push_back(idle);
  }
  return set;
}

// Starts from the demo's lumps, edits them in memory and writes the folder last. A map record
// takes 2 * 382 = 764 bytes, so its word 4 lies at bytes 8, 772, 1536 and so on; both bytes of
// each are zeroed.
void write_demo_variant(const fixtures::TempDir& dir, const fixtures::ScriptSet& set,
                        const std::vector<std::pair<int, int16_t>>& gen_words) {
  std::vector<fixtures::Lump> lumps;
  for (fixtures::Lump& lump : fixtures::demo_game_lumps()) {
    // Left out so that these lumps don't stand beside the ones script_game_lumps adds for the new
    // set below.
    if (lump.name == "demo.qlp" || lump.name == "plotscr.lst" || lump.name == "lookup1.bin") continue;
    lumps.push_back(std::move(lump));
  }
  fixtures::set_demo_gen_words(lumps, gen_words);
  // No map name on arrival (word 4 of each 382-word map record): these runs compare
  // the first frames of the map with later ones.
  for (fixtures::Lump& lump : lumps)
    if (lump.name == "demo.map")
      for (size_t at = 8; at + 1 < lump.data.size(); at += 2 * 382) lump.data[at] = lump.data[at + 1] = 0;
  for (fixtures::Lump& lump : fixtures::script_game_lumps(set, "demo")) lumps.push_back(std::move(lump));
  // Clears the folder of an earlier variant in the same directory, so that none of its files
  // remain among the new ones.
  std::filesystem::remove_all(dir.at("demo.rpgdir"));
  fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps);
}

CommandRun run_demo_variant(const fixtures::TempDir& dir, const std::string& options, const std::string& recording) {
  std::filesystem::create_directories(dir.at("tmp"));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), recording);
  // The shell changes into dir first, so the recording, the game and both output files are found
  // by relative names. QUENDARO_GAME must be set, because a std::string can't be built from a null
  // pointer.
  return run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' timeout 60 '" +
                     std::string(std::getenv("QUENDARO_GAME")) + "' " + options +
                     " -replayinput R.qndkeys demo.rpgdir </dev/null >out.txt 2>err.txt");
}

std::string key_presses(const std::vector<std::pair<int32_t, uint8_t>>& ticks_and_scancodes) {
  // Gathers the events by tick, in ascending order, so that keys sharing a tick end up in one
  // record. Scancodes 28 and 57 both pressed at tick 5 give one record at 5 with two downs and one
  // at 6 with two ups.
  std::map<int32_t, std::vector<std::pair<uint8_t, uint8_t>>> by_tick;
  for (auto [tick, scancode] : ticks_and_scancodes) {
    by_tick[tick].push_back({scancode, 7});
    by_tick[tick + 1].push_back({scancode, 0});
  }
  std::vector<fixtures::RecordedTick> records;
  for (auto& [tick, keys] : by_tick) records.push_back({tick, 17, keys, ""});
  return fixtures::input_recording_bytes(records);
}

test_support::PlayerRun play_demo_until(const fixtures::TempDir& dir, const test_support::KeyRecording& plan,
                                        int last, const std::string& options, const std::string& prefix,
                                        int lines) {
  test_support::PlayerRunOptions o;
  o.game = "demo.rpgdir";
  o.options = options + " -autotest -runfast -print";
  o.keys = plan.bytes_every_tick(last);
  o.autosnap = 1;
  o.user_folders = true;
  o.until_prefix = prefix;
  o.until_lines = lines;
  return test_support::PlayerRun(dir, o);
}
