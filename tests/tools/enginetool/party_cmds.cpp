// "enginetool hero-levels GAME HERO [MULT]": a hero definition's level
// curves, level by level. "enginetool party-run GAME SCENARIO": a new game's
// party (the starting hero added, no map loaded, scripts queued but never
// run), then the operations of the SCENARIO file, one a line, each printed
// as "OP=result" with the scripts it queued and the menu sounds it played.
// "exp" and "share" refresh the tags afterwards, as the commands that award
// experience do.
// GAME is a ".rpg" file or a game folder, opened as game-info does.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/tags.h"
#include "game/auto_tags.h"
#include "game/equipment.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_tags.h"
#include "gamedata/needs_game.h"
#include "script/fibres.h"
#include "script/script_names.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"
#include "support/game_state_hooks.h"

namespace {

constexpr int kGenStartingHero = 206;
constexpr int kGenNewGameScript = 41;

void open_tool_game(const std::string& path) {
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(path);
}

// cmd_hero_levels ends here too, without having queued fibres or built slices, so the first two
// calls must cope with having nothing to free. The folder is deleted last, and tmpdir is cleared
// only after killdir has used it.
void close_tool_game() {
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

// from_chars takes no leading space or plus sign, and the end test refuses trailing text, so "-5"
// passes while "+5", "5x" and an empty string fail. On failure value keeps what it had.
bool parse_int(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Unlike parse_int, this may change value and still return false: "1.5x" stores 1.5 and then fails
// the length test. Callers must not use value after a false return.
bool parse_double(const std::string& text, double& value) {
  try {
    size_t used = 0;
    value = std::stod(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// to_chars without a precision gives the shortest text that reads back as the same value of type
// T. Keeping T as float matters for the elementals: 0.1f prints as 0.1, not with the extra digits
// it would show as a double.
template <typename T>
std::string shortest(T value) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, ptr) : "?";
}

// The separator depends on out being empty, which holds only for the first value: 5, 0, 12 gives
// "5,0,12", and no values give an empty string.
template <typename Array>
std::string joined(const Array& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

int cmd_hero_levels(const EngineArgs& args) {
  int hero = 0;
  double mult = 0;
  if (!parse_int(args[1], hero) || hero < 0) return engine_fail("bad hero number " + args[1]);
  if (args.size() > 2 && !parse_double(args[2], mult)) return engine_fail("bad multiplier " + args[2]);
  open_tool_game(args[0]);
  // gen is filled by opening the game, so this test cannot come earlier, and its failure path has
  // to close the game again. The hero number equal to gen[35] is still accepted.
  if (hero > gen[35]) {
    close_tool_game();
    return engine_fail("no hero " + args[1] + " in " + args[0]);
  }
  HeroDef def;
  loadherodata(def, hero);
  // Without a MULT argument the multiplier comes from the hero definition, which is why it is
  // settled only after loading. An explicit 0 is kept as given.
  if (args.size() <= 2) mult = def.exp_mult;
  std::printf("hero=%d\nname=%s\nexp_mult=%s\n", hero, def.name.c_str(), shortest(mult).c_str());
  for (int level = 0; level <= 99; ++level) {
    std::array<int32_t, 12> stats{};
    for (int i = 0; i < 12; ++i) stats[size_t(i)] = hero_stat_at_level(def, i, level);
    std::printf("level=%d exp=%d total=%d stats=%s\n", level, exp_for_level(level, mult),
                total_exp_to_level(level, mult), joined(stats).c_str());
  }
  close_tool_game();
  return 0;
}

// ---- party-run --------------------------------------------------------------------------

void print_sound(int sound) { std::printf("sound=%d\n", sound); }

// The queued fibres, with their arguments' names as the trigger logged them.
void print_and_drop_triggers() {
  for (const ScriptFibre* f : mainFibreGroup) {
    std::string line = "trigger " + f->trigger_type + " script=" + std::to_string(f->id);
    const std::string prefix = scriptname(f->id) + "(";
    // The log line is expected to start with the script's name and a bracket, and that many
    // characters are cut off. The min keeps substr from throwing when the log line is shorter,
    // which leaves no arguments.
    std::string args = f->log_line.substr(std::min(prefix.size(), f->log_line.size()));
    size_t at = 0;
    // args itself never changes, so the loop ends by the break at the last argument. For "a=1,
    // b=2" the comma is found at 3, " a=1" is added, at becomes 5, and then " b=2" is added.
    while (!args.empty()) {
      const size_t comma = args.find(", ", at);
      line += " " + args.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (comma == std::string::npos) break;
      at = comma + 2;
    }
    std::printf("%s\n", line.c_str());
  }
  // Emptying the group makes the next call show only what was queued since this one; the scripts
  // are dropped without being run.
  free_fibre_group();
}

// Writes the character with code 1 as a backslash and a digit, so it can be seen in the output;
// other characters pass unchanged.
std::string caption_text(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\1' ? std::string("\\1") : std::string(1, c);
  return out;
}

void show_party() {
  for (int s = 0; s <= kLastPartySlot; ++s) {
    const HeroState& h = gam.hero[size_t(s)];
    // A negative id marks an empty slot, here and in the elementals loop below.
    if (h.id < 0) continue;
    std::printf("slot %d id=%d lev=%d exp=%d next=%d gain=%d cur=%s max=%s equip=%s\n", s, h.id,
                h.lev, h.exp_cur, h.exp_next, h.lev_gain, joined(h.cur).c_str(),
                joined(h.max).c_str(), joined(h.equip).c_str());
  }
  const int last = last_inv_slot();
  for (int i = 0; i <= last; ++i) {
    const InventorySlot& slot = inventory[size_t(i)];
    if (!slot.used) continue;
    std::printf("inv %d item=%d count=%d caption=%s\n", i, slot.id, slot.num,
                caption_text(slot.text).c_str());
  }
  for (int tag = 2; tag <= max_stat_cap(); ++tag)
    if (tag_is_on(tag)) std::printf("tag %d\n", tag);
  for (int s = 0; s <= kLastPartySlot; ++s) {
    if (gam.hero[size_t(s)].id < 0) continue;
    std::array<float, 64> elem{};
    calc_hero_elementals(elem, s);
    // elem has room for 64 values, so a larger gen[89] is cut: 70 prints k from 0 to 63.
    for (int k = 0; k < std::min(gen[89], 64); ++k)
      std::printf("elem %d %d=%s\n", s, k, shortest(elem[size_t(k)]).c_str());
  }
}

// One operation; false for a line that names none or gives bad numbers.
bool run_operation(const std::vector<std::string>& words) {
  // The caller skips blank lines, so there is a first word. The numbers are parsed before any
  // operation is chosen and the range test of "gen" precedes its write, so a false return means
  // nothing was changed.
  const std::string& op = words[0];
  std::vector<int> n;
  for (size_t i = 1; i < words.size(); ++i) {
    int v = 0;
    if (!parse_int(words[i], v)) return false;
    n.push_back(v);
  }
  // The count must match exactly. A known name with the wrong number of arguments, such as "swap
  // 1", falls through to the last branch and is refused.
  auto needs = [&](size_t count) { return n.size() == count; };
  auto result = [&](long long value) { std::printf("%s=%lld\n", op.c_str(), value); };
  auto done = [&] { std::printf("%s=ok\n", op.c_str()); };
  if (op == "addhero" && needs(3)) {
    addhero(n[0], n[1], n[2], 0, 0);
    // Prints the id now in the requested slot. A slot outside 0 to kLastPartySlot cannot index
    // gam.hero, so it prints -1, which does not tell whether a hero was added.
    result(n[1] >= 0 && n[1] <= kLastPartySlot ? gam.hero[size_t(n[1])].id : -1);
  } else if (op == "deletehero" && needs(1)) {
    deletehero(n[0], 0);
    done();
  } else if (op == "swap" && needs(2)) {
    doswap(n[0], n[1]);
    done();
  } else if (op == "swapin" && needs(1)) {
    result(swap_into_active_party(n[0]));
  } else if (op == "swapout" && needs(1)) {
    result(swap_out_of_active_party(n[0]));
  } else if (op == "textbox" && needs(3)) {
    add_remove_hero_by_textbox(n[0], n[1], n[2]);
    done();
  } else if (op == "getitem" && needs(2)) {
    result(getitem(n[0], n[1], 0));
  } else if (op == "deplete" && needs(2)) {
    deplete_item(n[0], n[1]);
    // The result is the number of the item still held, not the number taken away.
    result(count_item(n[0]));
  } else if (op == "consume" && needs(1)) {
    result(consume_inventory_slot(n[0]));
  } else if (op == "equip" && needs(3)) {
    result(doequip(n[0], n[1], n[2]));
  } else if (op == "unequip" && needs(4)) {
    result(unequip(n[0], n[1], n[2], n[3]));
  } else if (op == "compact" && needs(0)) {
    compact_inventory();
    done();
  } else if (op == "exp" && needs(2)) {
    const int took = give_hero_exp(n[0], n[1]);
    // The hero is brought up to date before the tags are evaluated, so that tags depending on the
    // hero see the state after the award.
    update_hero_after_levelup(n[0], 0);
    eval_hero_tags();
    tag_updates(-1);
    result(took);
  } else if (op == "share" && needs(1)) {
    const int32_t each = distribute_party_experience(n[0]);
    eval_hero_tags();
    tag_updates(-1);
    result(each);
  } else if (op == "totalexp" && needs(2)) {
    set_hero_total_exp(n[0], n[1], 0);
    // Reads the total back from the hero, so the output shows what was stored and not what was
    // asked for.
    result(hero_total_exp(n[0]));
  } else if (op == "trylearn" && needs(2)) {
    result(trylearn(n[0], n[1]));
  } else if (op == "inn" && needs(1)) {
    innrestore(n[0]);
    done();
  } else if (op == "gen" && needs(2)) {
    // The index is cast to size_t below, where -1 would become a huge number, so both ends are
    // tested first.
    if (n[0] < 0 || n[0] >= gen_length) return false;
    gen[size_t(n[0])] = n[1];
    done();
  } else if (op == "show" && needs(0)) {
    show_party();
  } else {
    return false;
  }
  return true;
}

// The new game's party: empty slots and inventory, the tag caches, the
// walkabout layers without a map, the starting hero and the new-game script.
void new_game_party() {
  // Records and inventory are emptied before addhero, which would otherwise add to leftovers. The
  // tag caches and slices are also in place by then.
  reset_game_state_records();
  clean_inventory(inventory);
  load_spec_tag_caches();
  setup_game_slices();
  recreate_map_slices(0);
  addhero(gen[kGenStartingHero], 0, -1, -1, 0);
  if (gen[kGenNewGameScript] >= 1)
    trigger_script(gen[kGenNewGameScript], 0, true, "newgame", "", mainFibreGroup, 0);
}

int cmd_party_run(const EngineArgs& args) {
  std::ifstream scenario(args[1]);
  // Tested before the game is opened, so an unreadable scenario leaves nothing to clean up.
  if (!scenario) return engine_fail("cannot read " + args[1]);
  open_tool_game(args[0]);
  // This and the sound hook are set before new_game_party, so they already apply to the starting
  // hero and the new-game script.
  script_logging = true;   // the fibres then keep their arguments' names
  inventory_menu_sound = print_sound;
  new_game_party();
  // Shows what the new game itself queued, so that it is not taken for the result of the first
  // operation.
  print_and_drop_triggers();
  std::string line;
  int status = 0;
  while (std::getline(scenario, line)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splitting on white space accepts tabs and repeated spaces, and drops the carriage return of
    // a file with Windows line ends.
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (!run_operation(words)) {
      // The first bad line ends the run. Results printed so far stand, and the cleanup below still
      // takes place.
      status = engine_fail("bad operation: " + line);
      break;
    }
    print_and_drop_triggers();
  }
  // Sends out the buffered results before the teardown, so trouble there cannot lose them.
  std::fflush(stdout);
  close_tool_game();
  return status;
}

// The count is the least number of arguments: MULT may be left out, and cmd_hero_levels looks at
// args.size() before reading it.
const EngineCommand hero_levels_command("hero-levels", "GAME HERO [MULT]", 2, cmd_hero_levels);
const EngineCommand party_run_command("party-run", "GAME SCENARIO", 2, cmd_party_run);

}  // namespace
