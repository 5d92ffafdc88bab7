// The upgrader's one-time fixes (recorded in "fixbits.bin"), the option bits
// that keep old games behaving as they were made, and the general-data
// defaults.
#include <algorithm>
#include <bit>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"      // game_lump_prefix
#include "core/needs_gamedata.h"  // gen, getfixbit
#include "gamedata/enemy_records.h"
#include "gamedata/hero_defs.h"
#include "gamedata/heroes_document.h"
#include "gamedata/item_defs.h"
#include "gamedata/lump_rewrite.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/names.h"  // read_attack_record
#include "gamedata/needs_script.h"
#include "gamedata/old_elementals.h"
#include "gamedata/old_record_writers.h"
#include "gamedata/other_writers.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrader_run.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "storage/reload.h"

namespace {

// The length of the part of an attack kept in .dt6; words from 40 on are kept in attack.bin.
constexpr int kOldAttackWords = 40;

// A fix whose bit is unset: the message (when any), the bit, then the fix.
template <typename Fix>
void once(int bit, const char* message, Fix fix) {
  // The bit is recorded before the fix runs, so a fix that returns early because it has nothing to
  // do is not tried again at the next upgrade.
  if (getfixbit(bit)) return;
  if (message) upgrade_message(message);
  setfixbit(bit, true);
  fix();
}

// The loop changes no field itself: loading and saving every tileset is enough to rewrite the lump
// in the form save_tile_animations produces. Here the bit is set only after the write.
void extend_tile_animations() {
  if (getfixbit(32)) return;
  upgrade_message("Extend tile animations...");
  write_lumps_aside({game_lump_prefix + ".tap"}, [] {
    for (int32_t tileset = 0; tileset <= gen[33]; ++tileset) {
      TileAnimPattern patterns[2];
      loadtanim(tileset, patterns);
      save_tile_animations(tileset, patterns);
    }
  });
  setfixbit(32, true);
}

void zero_ammunition() {
  const int64_t size = getbinsize(0);
  LumpEdit attacks(upgrade_file("attack.bin"));
  if (!attacks.exists() || size < 2) return;
  for (int32_t attack = 0; attack <= gen[34]; ++attack)
    for (int w = 53; w <= 59; ++w) {
      // Both bytes of the word must lie inside the record and inside the lump. Shorter records
      // lack some of these words, and the attack count can name more attacks than the lump holds;
      // neither may make the lump grow.
      const int64_t at = attack * size + 2 * w;
      if (2 * w < size && at + 1 < attacks.length()) attacks.set_word_at(at, 0);
    }
  attacks.commit();
}

void hero_hand_points() {
  const int64_t size = getbinsize(10);
  LumpEdit heroes(game_lump_prefix + ".dt0");
  // Words up to 300 are used, so a record needs at least 301 words, or 602 bytes.
  if (!heroes.exists() || size < 2 * 301) return;
  // The records the lump holds: the hero count can name more, and setting
  // their hands would grow the lump to what the count says.
  const int64_t last = std::min<int64_t>(gen[35], (heroes.length() + size - 1) / size - 1);
  // One nonzero hand word in any hero shows that the points are in use, and then no hero is
  // changed.
  for (int64_t hero = 0; hero <= last; ++hero)
    for (int w = 297; w <= 300; ++w)
      if (heroes.word_at(hero * size + 2 * w) != 0) return;
  // Words 298 and 300 need no write, as the loop above has just found them zero. With an empty
  // lump last is -1 and neither loop runs.
  for (int64_t hero = 0; hero <= last; ++hero) {
    heroes.set_word_at(hero * size + 2 * 297, 24);
    heroes.set_word_at(hero * size + 2 * 299, -20);
  }
  heroes.commit();
}

// The reverse of the joined record that attack_fixes works on: the first 40 words go to .dt6 and
// whatever follows to the extended record.
void save_joined_attack_record(std::span<const int32_t> record, int attack) {
  save_old_attack_record(record.first(std::min<size_t>(record.size(), kOldAttackWords)), attack);
  if (record.size() > size_t(kOldAttackWords))
    save_attack_extended_record(record.subspan(kOldAttackWords), attack);
}

// Three fixes share one pass, so each attack is read and written at most once. Two of them run
// only in a full upgrade; in a partial one their bits stay unset, so a later full upgrade still
// applies them.
void attack_fixes() {
  const bool stun = !getfixbit(2);
  const bool damage_mp = !getfixbit(21) && upgrade_run.full;
  const bool fail_conditions = !getfixbit(17) && upgrade_run.full;
  if (!stun && !damage_mp && !fail_conditions) return;
  if (stun) {
    upgrade_message("Target disabling old stun attacks...");
    setfixbit(2, true);
  }
  if (damage_mp) {
    upgrade_message("Remove obsolete 'Damage MP' bit...");
    setfixbit(21, true);
  }
  if (fail_conditions) {
    upgrade_message("Init attack elemental failure conditions...");
    setfixbit(17, true);
  }
  // At least 356 words, enough for the last of the 64 conditions, which starts at word 121 + 3 *
  // 63 = 310.
  std::vector<int32_t> record(size_t(std::max(dimbinsize_attack() + 1, kOldAttackWords + 316)), 0);
  // True when the record changed.
  const auto fix = [&](std::vector<int32_t>& words) {
    bool changed = false;
    if (stun && words[18] == 14 && !readbit(words, 20, 0) &&
        !((words[5] == 5 || words[5] == 6) && words[11] >= 0)) {
      // This bit lies in word 65, past the first 40, so the change reaches attack.bin only because
      // the whole joined record is saved.
      setbit(words, 65, 12, 1);
      changed = true;
    }
    // Only a zero in word 18 becomes 1; another value there is kept. Attacks converted by
    // era_4_attack_bits have lost this bit already and pass unchanged.
    if (damage_mp && readbit(words, 20, 60)) {
      setbit(words, 20, 60, 0);
      if (words[18] == 0) words[18] = 1;
      changed = true;
    }
    if (fail_conditions) {
      for (int k = 0; k < 64; ++k) {
        AttackElementCondition condition;
        old_attack_fail_condition(condition, words, k);
        // Conditions of kind 0 get the value 0 whatever the old record gave them.
        if (condition.kind == 0) condition.value = 0;
        store_fail_condition(condition, words, 121 + 3 * k);
      }
      // Set even if the words came out the same, so with this fix due every record visited is
      // written.
      changed = true;
    }
    return changed;
  };
  // Records past both lumps read as zeros: when the fixes leave a zero
  // record as it is, the ids from there on (as many as the attack count
  // says) need neither reading nor writing.
  const int32_t stored = stored_attack_records();
  std::vector<int32_t> zeros(record.size(), 0);
  // A trial run on a blank record shows whether the fixes would write anything into attacks that
  // are not stored. If they would not, the loop below stops at the last stored attack, however
  // high the attack count is.
  fix(zeros);
  const bool zeros_stay = std::all_of(zeros.begin(), zeros.end(), [](int32_t w) { return w == 0; });
  write_lumps_aside({game_lump_prefix + ".dt6", upgrade_file("attack.bin")}, [&] {
    for (int32_t attack = 0; attack <= gen[34]; ++attack) {
      if (attack >= stored && zeros_stay) break;
      // The buffer is reused, so it is cleared first to keep words of the previous attack out of
      // this one.
      std::fill(record.begin(), record.end(), 0);
      read_attack_record(record, attack);
      if (fix(record)) save_joined_attack_record(record, attack);
    }
  });
}

// No field is set here: each enemy is loaded and stored again while the two bits are still as they
// were. The bits must therefore be set after the pass, unlike in once. One pass serves both fixes,
// and a partial upgrade leaves them for a full one.
void enemy_fixes() {
  if (!upgrade_run.full || (getfixbit(4) && getfixbit(18))) return;
  if (!getfixbit(4)) upgrade_message("Initializing default enemy fade (per enemy)...");
  if (!getfixbit(18)) upgrade_message("Initialising enemy elemental resists...");
  write_lumps_aside({game_lump_prefix + ".dt1"}, [] {
    for (int32_t enemy = 0; enemy <= gen[36]; ++enemy) {
      EnemyDef def;
      load_enemy_data(def, enemy, 0);
      store_enemy_data(def, enemy, 0);
    }
  });
  setfixbit(4, true);
  setfixbit(18, true);
}

void door_links() {
  for (int32_t map = 0; map <= gen[0]; ++map) {
    const std::string lump = maplumpname(map, "d");
    // A map without links of its own is left alone.
    if (!real_isfile(lump)) continue;
    MapDoorLinks links{};
    DeserializeDoorLinks(lump, links);
    bool first_blank = true;
    for (DoorLink& link : links) {
      // Only links with no source and no tags are candidates; all others stay as they are.
      if (link.source != 0 || link.tag1 != 0 || link.tag2 != 0) continue;
      // The first candidate is kept whatever its destination. Of three fully blank links, the
      // first keeps source 0 and the other two get -1.
      if (first_blank) {
        first_blank = false;
        continue;
      }
      // A link that still names a destination is not treated as blank.
      if (link.dest == 0 && link.dest_map == 0) link.source = -1;
    }
    write_lumps_aside({lump}, [&] { SerializeDoorLinks(lump, links, true); });
  }
}

void npc_definitions() {
  for (int32_t map = 0; map <= gen[0]; ++map) {
    const std::string lump = maplumpname(map, "n");
    // Only maps that have definitions: the map count is outside data and can
    // name thousands of maps the game lacks, and a missing lump is not a map
    // to give 36 definitions to.
    if (!real_isfile(lump)) continue;
    NPCDefPool pool;
    loadnpcd(lump, pool, false);
    // Every map that has the lump ends up with 36 definitions.
    pool.resize(36);
    write_lumps_aside({lump}, [&] { savenpcd(lump, pool); });
  }
}

void hero_fixes() {
  const bool portraits = !getfixbit(10);
  const bool elementals = !getfixbit(15);
  if (!portraits && !elementals) return;
  // Both bits are set even when only one fix is due, which changes nothing for the other, as its
  // bit was set already. portraits and elementals were read before this and still say what is to
  // be done.
  setfixbit(10, true);
  setfixbit(15, true);
  upgrade_message(std::string("Initialize hero ") + (portraits ? "portraits" : "") +
                  (portraits && elementals ? " and " : "") + (elementals ? "elemental resists" : ""));
  // At least 429 words, so that the old resist bits can be looked up even where the table gives a
  // smaller record size.
  const int words = std::max(getbinsize(10), 858) / 2;
  std::vector<int32_t> record(size_t(words), 0);
  // The element count comes from the game, so it is limited to max_elements before it is used to
  // index the definition.
  const int elements = std::clamp(gen[89], 0, int(max_elements));
  write_lumps_aside({game_lump_prefix + ".dt0"}, [&] {
    // One document for the pass, not saveherodata per hero: BM_upgrade_hero_portraits measures 50 to 70 x.
    HeroesDocument heroes(true);
    for (int32_t hero = 0; hero <= gen[35]; ++hero) {
      // Only stored heroes are fixed. One that the count names beyond the
      // records stays a new definition: writing each would grow the lumps
      // and the time with a number in the file rather than with the game.
      if (!heroes.has_record(hero)) continue;
      HeroDef def;
      heroes.load(def, hero);
      if (portraits) {
        def.portrait_pic = -1;
        def.portrait_pal = -1;
      }
      if (elementals) {
        // The old resists are bits in the raw .dt0 record, so that record is read as well as the
        // definition.
        loadrecord(record, game_lump_prefix + ".dt0", getbinsize(10) / 2, hero, false, true);
        // Only the first 8 elements have old bits to convert. With 16 elements, 0 to 7 come from
        // the record and 8 to 15 get the neutral 1.0.
        for (int e = 0; e < elements; ++e)
          def.elementals[size_t(e)] = e < 8 ? old_hero_elemental_resist(record, e) : 1.0f;
      }
      heroes.save(def, hero);
    }
    // Saving a hero only updates the shared document; this single write stores them all.
    heroes.write();
  });
}

void text_box_portraits() {
  const int64_t size = getbinsize(8);
  LumpEdit boxes(game_lump_prefix + ".say");
  // Word 202 must lie inside the record, which takes at least 203 words, or 406 bytes; otherwise
  // the write would land in the next box.
  if (!boxes.exists() || size < 2 * 203) return;
  for (int32_t box = 0; box <= gen[39]; ++box) boxes.set_word_at(box * size + 2 * 202, -1);
  boxes.commit();
}

void item_elementals() {
  // At least 240 words; the last multiplier ends at word 82 + 2 * 63 + 1 = 209.
  std::vector<int32_t> record(size_t(std::max({getbinsize(12), 480, 2 * itm_record_words()}) / 2), 0);
  write_lumps_aside({game_lump_prefix + ".itm"}, [&] {
    for (int32_t item = 0; item <= gen[82]; ++item) {
      loaditemdata_old_itm_format(record, item);
      for (int k = 0; k < 64; ++k) {
        float multiplier = 1.0f;
        // Elements 0 to 7 each have three old bits, 8 apart, from word 70: element 3 uses bits 3,
        // 11 and 19. The others keep 1.0.
        if (k < 8)
          multiplier = backcompat_multiplier(readbit(record, 70, k), readbit(record, 70, k + 8),
                                             readbit(record, 70, k + 16));
        // The float's 32 bits are stored unchanged as two 16-bit words, so element k takes words
        // 82 + 2k and 83 + 2k.
        store_float_words(record, 82 + 2 * k, std::bit_cast<int32_t>(multiplier));
      }
      saveitemdata_old_itm_format(record, item);
    }
  });
}

void elementals_list() {
  Reload::Node* list = Reload::getorcreatechild(get_general_reld(), "elementals");
  for (int k = 0; k < 64; ++k) {
    Reload::Node* element = Reload::appendchildnode_int(list, "element", k);
    // Must use start_version, because gen(95) is at least 23 by now. Games that began at format 14
    // or older get elements 8 to 15 marked as non-elemental; in newer games none are.
    const bool non_elemental = upgrade_run.start_version <= 14 && k >= 8 && k <= 15;
    Reload::appendchildnode_int(element, "non_elemental", non_elemental ? 1 : 0);
  }
}

// Loads and saves every item through one open document, so items.reld is written once at the end
// and not once per item.
void items_document() {
  Reload::Doc* doc = open_items_doc();
  for (int32_t item = 0; item <= gen[82]; ++item) {
    ItemDef def;
    loaditemdata(def, item, doc);
    save_item_as_reload(def, item, doc);
  }
  Reload::SerializeBin(upgrade_file("items.reld"), doc);
  Reload::FreeDocument(doc);
}

}  // namespace

// Each fix is guarded by its bit, by the starting version or by a test of the value itself, so a
// second run repeats nothing. Fixes meant only for a full upgrade have that test outside once,
// which leaves their bits unset in a partial upgrade for a later full one.
void upgrade_fix_bits() {
  extend_tile_animations();                                                    // 39
  // No fix bit is needed: the first upgrade raises the format to at least 23, so the next run
  // starts above 17.
  if (upgrade_run.start_version <= 17) {                                       // 40
    upgrade_message("Enabling 'Draw Backdrop slice above Script layer' bit");
    set_option_bit(39, true);
  }
  once(0, "Zero new ammunition data...", zero_ammunition);                     // 41
  once(1, "Reset hero hand points...", hero_hand_points);                      // 42
  attack_fixes();                                                              // 43
  // Zero counts as not set here, so this default needs no bit; the range checks on other words
  // below work the same way.
  if (gen[226] == 0) gen[226] = 1;                                             // 44
  once(3, "Initializing default enemy fade...", [] { gen[59] = 0; });          // 45
  enemy_fixes();                                                               // 46
  once(5, "Enabling 'Simulate pushable NPC bug' bit", [] { set_option_bit(16, true); });  // 47
  // Nothing to do but record the bit.
  once(6, nullptr, [] {});                                                     // 48
  once(7, "Disable redundant blank door links...", door_links);                // 49
  once(8, "Set default soundeffects...", [] {                                  // 50
    const int32_t a = gen[173], b = gen[174];
    // Words 173 and 174 are spread over words 179 to 185: with a = 3 and b = 7 these become 3, 7,
    // 3, 3, 3, 7, 7.
    const int32_t values[7] = {a, b, a, a, a, b, b};
    for (int i = 0; i < 7; ++i) gen[size_t(179 + i)] = values[i];
  });
  once(9, "Initialize extended NPC data...", npc_definitions);                 // 51
  hero_fixes();                                                                // 52
  if (upgrade_run.full)
    once(11, "Initialize text box portrait data...", text_box_portraits);      // 53
  once(13, "Initialize damage display time/distance data...", [] {             // 54
    gen[186] = 7;
    gen[187] = 14;
  });
  once(14, "Set level cap to 99...", [] { gen[87] = 99; });                    // 55
  once(22, "Set max level to 99...", [] { gen[191] = 99; });                   // 56
  if (gen[194] <= 9) gen[194] = 320;                                           // 57
  if (gen[195] <= 9) gen[195] = 200;
  if (gen[208] < 1) gen[208] = 8;
  if (gen[209] < 1) gen[209] = 5;
  if (upgrade_run.menus_created && upgrade_run.start_version <= 6) {           // 58
    upgrade_message("Enabling 'Simulate Bug #430' bit");
    set_option_bit(33, true);
  }
  once(25, "Enabling 'Old attack positioning at bottom-left of target' bit",   // 59
       [] { set_option_bit(36, true); });
  // No message is passed to once, because whether there is anything to announce depends on the
  // editor's revision. The bit is recorded in either case, so the decision is made only once.
  once(26, nullptr, [] {                                                       // 60
    if (upgrade_run.editor.branch_revision <= 6472) {
      upgrade_message("Enabling 'Wrap map layers over edge of Crop maps' bit");
      set_option_bit(37, true);
    }
  });
  once(16, "Enabling 'Simulate old fail vs. element resist bit' bit",          // 61
       [] { set_option_bit(25, true); });
  // Everything outside 1 to 99 becomes 99, including the zero of a word that was never set.
  if (gen[193] < 1 || gen[193] > 99) gen[193] = 99;                            // 62
  if (gen[198] == 0) gen[198] = 55;
  once(28, "Initialising default volumes ...", [] {                            // 63
    gen[211] = 50;
    gen[212] = 75;
  });
  if (upgrade_run.full)
    once(19, "Initialising equipment elemental resists...", item_elementals);  // 64
  once(27, "Initializing elementals for non-elemental spawning...", elementals_list);  // 65
  if (upgrade_run.full) once(33, "Initializing items.reld lump...", items_document);  // 66
}

void check_old_direction_key() {
  if (getfixbit(31)) return;
  // Set before the search and whether or not the script exists, so a script of that name added
  // later does not switch the option on.
  setfixbit(31, true);
  if (game_has_script_named("tryingtomovedirection")) {
    upgrade_message("Enabling 'Use old direction key tiebreaking' bit");
    set_option_bit(57, true);
  }
}
