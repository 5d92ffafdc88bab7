/*
 * Runs the whole upgrade in a fixed order: it checks the folder, corrects the record counts,
 * converts the old format eras, adds missing lumps, applies the one-time fixes and then saves the
 * general data. The steps share gen, whose word 95 is the format version, and upgrade_run, which
 * keeps facts about the game as it was at the start. Counts come first because later steps loop up
 * to them. The password must be converted before the words from 199 on are wiped, because an older
 * form of it lies there.
 */
#include "gamedata/upgrader.h"

#include <algorithm>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_debug.h"     // notification
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen, get_general_reld, getfixbit
#include "core/numformat.h"
#include "core/timers.h"
#include "gamedata/game_opening.h"  // read_archinym_version
#include "gamedata/lump_rewrite.h"
#include "gamedata/record_count_fixes.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrader_run.h"
#include "gamedata/version_info.h"
#include "gfx/spritecache.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "storage/settings.h"

UpgradeOptions upgrade_options;
// Filled at the start of upgrade and read by the fixes; valid only for the run in progress.
UpgradeRun upgrade_run;

std::string upgrade_file(const std::string& name) { return add_trailing_slash(workingdir) + name; }

// The option bits lie in three separate stretches of gen, 16 to a word: 0 to 15 in word 101, 16 to
// 47 in words 177 and 178, and the rest from word 222. Option 39 is bit 23 from word 177, so bit 7
// of word 178; option 57 is bit 9 of word 222.
void set_option_bit(int n, bool value) {
  if (n < 16) setbit(gen, 101, n, value);
  else if (n < 48) setbit(gen, 177, n - 16, value);
  else setbit(gen, 222, n - 48, value);
}

namespace {

// Also stores both versions in upgrade_run, where a later fix compares the editor's branch
// revision.
void log_versions() {
  Reload::Node* root = get_general_reld();
  upgrade_run.editor = get_editor_version();
  upgrade_run.upgrader =
      read_version_node(Reload::GetChildByName(root, "automatic_upgrader_version"));
  if (upgrade_run.editor.known)
    debugline("Last edited by: [[" + upgrade_run.editor.long_version + "]] branch_rev " +
              std::to_string(upgrade_run.editor.branch_revision));
  else
    debugline("No detailed editor version info.");
  if (upgrade_run.upgrader.known) debugline("Upgraded by: " + upgrade_run.upgrader.long_version);
}

void fix_record_counts() {
  const std::string p = game_lump_prefix;
  // Once heroes.reld exists the old lump no longer decides the hero count; the item count below
  // follows the same rule with items.reld.
  if (!real_isfile(upgrade_file("heroes.reld")) && real_isfile(p + ".dt0"))
    fix_record_count(35, getbinsize(10), p + ".dt0", "Heroes", 0, 0, 5);
  fix_record_count(36, getbinsize(11), p + ".dt1", "Enemies", 0, 0, 5);
  fix_record_count(37, 80, p + ".for", "Battle Formations", 0, 0, 5);
  // Up to format 4 the palette lump is still the old array, without the 16-byte header and records
  // this check expects. Word 38 is then set to 99, so era_5_palettes reads 100 palettes and finds
  // the last used one itself.
  if (gen[95] > 4) fix_record_count(38, 16, p + ".pal", "16-color Palettes", 16, 0, 5);
  else gen[38] = 99;
  fix_record_count(39, getbinsize(8), p + ".say", "Text Boxes", 0, 0, 5);
  fix_record_count(55, 80, p + ".veh", "Vehicles", 0, 0, 5);
  fix_record_count(56, 42, p + ".tmn", "Tag names", 0, 0, 5);
  fix_record_count(80, getbinsize(5), upgrade_file("menus.bin"), "Menus", 0, 0,
                   getbinsize(5) <= 52 ? 1 : 3);
  fix_record_count(81, getbinsize(6), upgrade_file("menuitem.bin"), "Menu Items", 0, 0, 5);
  if (!real_isfile(upgrade_file("items.reld")) && real_isfile(p + ".itm"))
    fix_record_count(82, getbinsize(12), p + ".itm", "Items", 0, 0, 5);
  fix_record_count(79, 768, upgrade_file("palettes.bin"), "Master Palettes", 4, 0, 5);
  fix_record_count(172, getbinsize(2), upgrade_file("songdata.bin"), "Songs", 0, 0, 5);
}

// Only ever raises the count, so attacks that the count names beyond the lump are kept.
void fix_attack_count() {
  int64_t length = 0;
  int fh = 0;
  if (OPENFILE(game_lump_prefix + ".dt6", FOR_BINARY | ACCESS_READ, fh) == FILE_OK) {
    length = std::max<int64_t>(file_length(fh), 0);
    file_close(fh);
  }
  // Rounds up, so a partial last record counts: 81 bytes give 160 / 80 = 2.
  const int64_t n = (length + 79) / 80;
  // gen(34) holds the last attack's id, hence the + 1 for a count.
  if (gen[34] + 1 < n) {
    upgrade_message("Increasing number of attacks from " + std::to_string(gen[34] + 1) + " to " +
                    std::to_string(n));
    gen[34] = int32_t(n - 1);
  }
}

}  // namespace

void upgrade(bool show_on_screen) {
  // 1
  UpgradeRun& run = upgrade_run;
  run = UpgradeRun{};
  // Kept because gen(95) is raised along the way; fixes that depend on the game's original format
  // must compare this value.
  run.start_version = gen[95];
  run.full = upgrade_options.full;
  run.time = upgrade_options.time;
  run.show = show_on_screen;
  run.start_time = timer_seconds();
  reset_upgrade_console();
  upgrade_console_enabled = show_on_screen;
  upgrade_message_timing = run.time;

  // Only the player's own copy is ever upgraded: a game read in place (the
  // editor's folder) is the game itself.
  if (!game_path.empty() && paths_equal(add_trailing_slash(normalize_path(workingdir)),
                                        add_trailing_slash(normalize_path(game_path)))) {
    debug("Not upgrading " + game_path + ": the game is read in place, not from a working copy");
    // Both flags are global and were just set, so they are put back before leaving.
    upgrade_console_enabled = false;
    upgrade_message_timing = false;
    return;
  }
  // 2: nothing may be changed in a folder that cannot take it all.
  if (!diriswriteable(workingdir)) {
    showerror_at("Upgrade failure: " + workingdir + " not writeable", true, false);
    return;
  }
  // 3..5
  debugline(run.full ? "Full game data upgrade..." : "Partial game data upgrade...");
  log_versions();
  // The general document as it was, so that an unchanged one is not written
  // (and synced) again at the end.
  Reload::Node* general_before = Reload::clonenodetree(get_general_reld());
  debugline("archinym creation info: " + read_archinym_version());
  sprite_empty_cache();
  run.sfx_existed = isfile(upgrade_file("sfxdata.bin"));
  // 6..9
  if (run.time) upgrade_message("Updating record counts");
  // These counts bound the loops of almost everything below, so they are corrected before any
  // conversion.
  for (int type = 0; type <= 11; ++type) fix_spriteset_record_count(type);
  fix_record_counts();
  fix_attack_count();
  // 10, 11
  if (gen[95] == 0 && !isfile(game_lump_prefix + ".map")) {
    upgrade_message("Wow! Upgrading .RPG file from 1997");
    // Comes before fix_map_count because it may be what creates the .map lump.
    upgrade_1997_maps();
  }
  fix_map_count();
  // 12: a table that holds every entry already would be written back as it is.
  int64_t binsize_length = 0;
  // The length stays 0 when the table cannot be opened, so a missing table is written too.
  if (int fh = 0; OPENFILE(upgrade_file("binsize.bin"), FOR_BINARY | ACCESS_READ, fh) == FILE_OK) {
    binsize_length = file_length(fh);
    file_close(fh);
  }
  if (binsize_length < current_binsize_length)
    for (int kind = 0; kind < binsize_kinds; ++kind) setbinsize(kind, getbinsize(kind));
  // 13, 14
  if (!getfixbit(20)) {
    // A game without this bit gets 16 whatever the word held, so the range check that follows
    // matters only for games that already had the bit.
    setfixbit(20, true);
    gen[89] = 16;
  }
  if (gen[89] < 1) {
    const std::string text =
        "genNumElements was invalid: " + std::to_string(gen[89]) + ". Resetting to 64";
    debug(text);
    notification(text + "\nPress any key...");
    gen[89] = 64;
  }
  // 15..20
  upgrade_format_eras();
  // 21
  if (gen[95] <= 22) {
    upgrade_message("Bumping RPG format version number from " + std::to_string(gen[95]) + " to " +
                    "23");
    // The eras stop at 6, so versions from 6 to 22 all jump to 23 here; their differences are
    // handled by the fix bits and start_version.
    gen[95] = 23;
  }
  // 22, 23
  upgrade_password_storage();
  if (!getfixbit(24)) {
    upgrade_message("Wiping gen(199...)");
    setfixbit(24, true);
    // Must stay after upgrade_password_storage, which reads bits and their positions from word 199
    // on.
    for (size_t i = 199; i < gen.size() && i <= 499; ++i) gen[i] = 0;
  }
  // 24..38, 39..66
  upgrade_missing_lumps();
  upgrade_fix_bits();
  // 67, 68
  if (gen[206] > gen[35] || gen[206] < 0) {
    upgrade_message("genStartHero invalid: " + std::to_string(gen[206]));
    // gen(35) is the last hero's id, so an id equal to it is still valid.
    gen[206] = 0;
  }
  if (gen[207] > gen[39] || gen[207] < 0) {
    upgrade_message("genStartTextbox invalid: " + std::to_string(gen[207]));
    gen[207] = 0;
  }
  // 69
  if (!getfixbit(31)) check_old_direction_key();
  // 70
  if (run.time) {
    upgrade_message("Upgrades complete.");
    debugline("Total upgrade time = " + format_fixed_decimals(timer_seconds() - run.start_time, 3) +
              "s, time wasted on messages = " + format_fixed_decimals(upgrade_message_seconds(), 3) +
              "s");
  }
  // 71
  gen[86] = 0;
  // The 1000 bytes are 500 two-byte words, gen(0) to gen(499).
  bsave_aside(game_lump_prefix + ".gen", gen, 1000);
  // Saved when the lump is missing, when there is no earlier copy to compare with, or when the
  // contents differ.
  if (!real_isfile(upgrade_file("general.reld")) || !general_before ||
      !Reload::Ext::CompareNodes(get_general_reld(), general_before))
    save_general_reld_if_open();
  Reload::freenode(general_before);
  upgrade_console_enabled = false;
  upgrade_message_timing = false;
}
