// Writing a hero definition in both stored forms: the old ".dt0" record and
// the hero node of "heroes.reld", which the readers take back unchanged.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"       // game_lump_prefix
#include "core/needs_gamedata.h"   // gen, getfixbit
#include "gamedata/hero_defs.h"
#include "gamedata/heroes_document.h"
#include "gamedata/old_elementals.h"
#include "gamedata/record_sizes.h"
#include "gamedata/working_files.h"
#include "storage/filelayer.h"
#include "storage/records.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

// The index getbinsize takes for the size of a hero's ".dt0" record, in bytes; save_hero_as_dt0
// halves it to get 16-bit words.
constexpr int kHeroRecordKind = 10;
// Words 0 to 428. The last fields are the element multipliers, two words each from word 301, so
// the layout has room for elements 0 to 63: 301 + 2 * 63 + 1 = 428.
constexpr int kLayoutWords = 429;
constexpr int kHeroElementalsFixBit = 15;

// The clamp keeps loops over the game's elements inside the hero's arrays, whatever count the
// game's data claims.
int game_elements() { return std::clamp(gen[89], 0, max_elements); }

// A length word (the shorter of the text and the field), then one word per
// character of the field, 0 after the end.
void put_counted_string(std::vector<int32_t>& w, int at, const std::string& text, int size) {
  // A text longer than its field is cut: a name of 20 characters in a field of 16 gets the length
  // 16 and its first 16 characters.
  const int length = std::min(int(text.size()), size);
  w[size_t(at)] = length;
  // The loop runs over the whole field and not just the text, so the tail of a longer earlier text
  // is cleared. Going through uint8_t keeps characters above 127 as 128 to 255 instead of negative
  // words.
  for (int i = 0; i < size; ++i)
    w[size_t(at + 1 + i)] = i < length ? int32_t(uint8_t(text[size_t(i)])) : 0;
}

// Lays the hero out at the fixed word positions of a full record. No index is checked here, so w
// must hold at least kLayoutWords words, even when the stored record is shorter; save_hero_as_dt0
// sizes its buffer for that.
void fill_dt0_layout(std::vector<int32_t>& w, const HeroDef& hero) {
  put_counted_string(w, 0, hero.name, 16);
  w[17] = hero.battle_pic, w[18] = hero.battle_pal;
  w[19] = hero.walk_pic, w[20] = hero.walk_pal;
  w[21] = hero.default_level;
  w[22] = hero.default_weapon;
  // The two values of a stat sit side by side, level zero first: stat 3 has its start value in
  // word 29 and its final one in word 30.
  for (int s = 0; s < hero_stats; ++s) {
    w[size_t(23 + 2 * s)] = hero.stats_at_zero[size_t(s)];
    w[size_t(24 + 2 * s)] = hero.stats_at_max[size_t(s)];
  }
  // The lists follow one another, each slot taking an attack word and a learned word. With 24
  // slots a list, slot 2 of list 1 is pair 26, at words 99 and 100.
  for (int l = 0; l < hero_spell_lists; ++l) {
    for (int s = 0; s < hero_spell_slots; ++s) {
      const size_t at = size_t(47 + 2 * (l * hero_spell_slots + s));
      // Both values go in as HeroDef holds them, already one above the real attack id and level,
      // with 0 for none. Only the document form subtracts the one.
      w[at] = hero.spell_lists[size_t(l)][size_t(s)].attack;
      w[at + 1] = hero.spell_lists[size_t(l)][size_t(s)].learned;
    }
  }
  w[239] = hero.portrait_pic;
  for (int b = 0; b < 3; ++b) w[size_t(240 + b)] = hero.bits[size_t(b)];
  // Each list name takes 11 words, a length and 10 characters, so list 2 starts at word 265.
  for (int l = 0; l < hero_spell_lists; ++l)
    put_counted_string(w, 243 + 11 * l, hero.list_names[size_t(l)], 10);
  w[287] = hero.portrait_pal;
  for (int l = 0; l < hero_spell_lists; ++l) w[size_t(288 + l)] = hero.list_types[size_t(l)];
  w[292] = hero.have_tag, w[293] = hero.alive_tag;
  w[294] = hero.leader_tag, w[295] = hero.active_tag;
  w[296] = hero.max_name_length;
  w[297] = hero.hand_a.x, w[298] = hero.hand_a.y;
  w[299] = hero.hand_b.x, w[300] = hero.hand_b.y;
  if (!getfixbit(kHeroElementalsFixBit))
    showbug("possible corruption: tried to save hero data with fixHeroElementals=0");
  const int elements = game_elements();
  // Multipliers past the game's element count are stored as a neutral 1.0, whatever the hero holds
  // there. With 8 elements, entries 8 and up get 1.0.
  for (int e = 0; e < max_elements; ++e)
    store_record_real(w, 301 + 2 * e, e < elements ? hero.elementals[size_t(e)] : 1.0f);
}

// The word ranges of the record's fields, as the reader takes them.
std::vector<std::pair<int, int>> dt0_fields() {
  // Both ends of a range are included. A counted text is one range together with its length word,
  // so that a length is never replaced without its characters. These ranges must follow any change
  // to the positions in fill_dt0_layout.
  std::vector<std::pair<int, int>> fields = {
      {0, 16},    {17, 18},   {19, 20},   {21, 21},   {22, 22},   {23, 46},   {47, 238},
      {239, 239}, {240, 242}, {243, 286}, {287, 287}, {288, 291}, {292, 295}, {296, 296},
      {297, 300}};
  // Each multiplier is a range of its own, so a record that ends among them still gets those it
  // holds in full.
  for (int e = 0; e < max_elements; ++e) fields.emplace_back(301 + 2 * e, 302 + 2 * e);
  return fields;
}

// A multiplier within a ten-thousandth above 1.0 counts as 1.0.
bool is_one(float value) { return std::floor(double(value) * 10000.0) == 10000.0; }

// The picture is written whatever its value, while a negative palette is expressed by leaving the
// "pal" node out.
void append_picture(Node* parent, const char* name, int32_t pic, int32_t pal) {
  Node* node = appendchildnode(parent, name);
  appendchildnode_int(node, "pic", pic);
  if (pal >= 0) appendchildnode_int(node, "pal", pal);
}

void append_xy(Node* parent, const char* name, XYPair xy) {
  Node* node = appendchildnode(parent, name);
  appendchildnode_int(node, "x", xy.x);
  appendchildnode_int(node, "y", xy.y);
}

// The stat's number is the value of its "stat" node and the amount is a child of it: stat 3 with
// 40 becomes a "stat" node of value 3 holding "value" 40. The inner call returns the node it made,
// which the outer one extends.
void append_stats(Node* parent, const char* name, const std::array<int32_t, hero_stats>& stats) {
  Node* node = appendchildnode(parent, name);
  for (int s = 0; s < hero_stats; ++s)
    appendchildnode_int(appendchildnode_int(node, "stat", s), "value", stats[size_t(s)]);
}

// A copy of the kept settings' subtree, or an empty node of that name.
void append_kept(Node* node, Node* kept, const char* name, bool empty_when_missing) {
  // A hero without kept settings has a null pointer here, which is treated like settings that lack
  // this child.
  Node* source = kept ? GetChildByName(kept, name) : nullptr;
  // The subtree is cloned into the document of the target node, so the hero keeps its own copy and
  // can be saved again.
  if (source)
    addchild(node, clonenodetree(source, NodeDoc(node)));
  else if (empty_when_missing)
    appendchildnode(node, name);
}

// Every list gets its node, with a name and a "spells" child, even when it holds no spell. Empty
// slots are left out, but each "spell" node carries its slot number, so the gaps survive.
void append_spell_lists(Node* node, const HeroDef& hero) {
  Node* lists = appendchildnode(node, "spell_lists");
  for (int l = 0; l < hero_spell_lists; ++l) {
    Node* list = appendchildnode_int(lists, "list", l);
    appendchildnode(list, "name", hero.list_names[size_t(l)]);
    Node* spells = appendchildnode(list, "spells");
    for (int s = 0; s < hero_spell_slots; ++s) {
      const SpellListEntry& entry = hero.spell_lists[size_t(l)][size_t(s)];
      // The attack is held as id + 1 with 0 for an empty slot, so a held 5 is written as attack 4.
      if (entry.attack < 1) continue;
      Node* spell = appendchildnode_int(spells, "spell", s);
      appendchildnode_int(spell, "attack", entry.attack - 1);
      // The learned value is shifted the same way: 1 is written as level 0 and 8 as level 7, while
      // 0 means the spell is taught by an item and has no level.
      if (entry.learned >= 1)
        appendchildnode_int(spell, "learnlev", entry.learned - 1);
      else
        appendchildnode(spell, "itemlearn");
    }
    // Any type other than 1 or 2 leaves no marker at all in the list.
    if (hero.list_types[size_t(l)] == 1) appendchildnode(list, "use_lmp");
    if (hero.list_types[size_t(l)] == 2) appendchildnode(list, "random");
  }
}

void append_tags(Node* node, const HeroDef& hero) {
  Node* tags = appendchildnode(node, "tags");
  const std::pair<const char*, int32_t> tag_nodes[] = {{"have_hero", hero.have_tag},
                                                       {"is_alive", hero.alive_tag},
                                                       {"is_leader", hero.leader_tag},
                                                       {"is_active", hero.active_tag}};
  // Tags of 0 or less are left out, so a missing node stands for no tag.
  for (const auto& [name, tag] : tag_nodes)
    if (tag >= 1) appendchildnode_int(tags, name, tag);
  Node* checks = appendchildnode(tags, "checks");
  for (const TagRangeCheck& check : hero.checks) {
    // Only level checks have a written form here. A check of another kind is logged and dropped
    // from the node, and the remaining ones are still written.
    if (check.kind != tag_check_level) {
      debug("save_hero_as_reload: Unsupported hero tag check range kind \"" +
            std::to_string(check.kind) + "\" for " + hero.name);
      continue;
    }
    Node* range = appendchildnode(checks, "range");
    appendchildnode(range, "kind", "level");
    appendchildnode_int(range, "tag", check.tag);
    appendchildnode_int(range, "min", check.min);
    appendchildnode_int(range, "max", check.max);
  }
}

// Counterattacks are held as attack id + 1, so 0 writes nothing and 3 writes attack 2. The
// "elemental" and "statdamage" nodes are made even when they stay empty.
void append_counterattacks(Node* node, const HeroDef& hero) {
  Node* counters = appendchildnode(node, "counterattacks");
  if (hero.nonelemental_counter_attack >= 1)
    appendchildnode_int(appendchildnode(counters, "nonelemental"), "attack",
                        hero.nonelemental_counter_attack - 1);
  Node* elemental = appendchildnode(counters, "elemental");
  // Counterattacks for elements past the game's count are not written to the document.
  for (int e = 0; e < game_elements(); ++e) {
    const int32_t attack = hero.elemental_counter_attacks[size_t(e)];
    if (attack >= 1)
      appendchildnode_int(appendchildnode_int(elemental, "element", e), "attack", attack - 1);
  }
  Node* statdamage = appendchildnode(counters, "statdamage");
  for (int s = 0; s < hero_stats; ++s) {
    const int32_t attack = hero.stat_counter_attacks[size_t(s)];
    if (attack >= 1)
      appendchildnode_int(appendchildnode_int(statdamage, "stat", s), "attack", attack - 1);
  }
}

}  // namespace

// Updates a record in place: the stored words are read, the complete fields are replaced, and the
// same number of words is written back. It returns the error code of a failed open, else 0, and
// also 0 when a negative id or a record size of zero leaves nothing to write.
int save_hero_as_dt0(const std::string& filename, const HeroDef& hero, int id) {
  int fnum = 0;
  if (int err = OPENFILE(filename, FOR_BINARY | ACCESS_READ_WRITE, fnum)) return err;
  // Only the stored record size is ever written: a shorter record (an old
  // game) would otherwise spill into the next hero, and the words past this
  // layout in a longer one keep what they held.
  const int record_words = getbinsize(kHeroRecordKind) / 2;
  if (record_words > 0 && id >= 0) {
    // The buffer covers the larger of the two sizes: a 300-word record still gets 429 words, so
    // that the layout fits, and a longer record is read in full.
    std::vector<int32_t> w(size_t(std::max(record_words, kLayoutWords)), 0);
    loadrecord(w, fnum, record_words, id, false, true);
    // The hero is laid out in a copy, so that w still has the stored words of every field that is
    // not copied back below.
    std::vector<int32_t> layout(w);
    fill_dt0_layout(layout, hero);
    // A field that the stored record cuts short was never read from it:
    // its words keep what they hold rather than the defaults it was read as.
    for (const auto& [first, last] : dt0_fields()) {
      // With a record of 290 words the list types at 288 to 291 end past it, so words 288 and 289
      // stay as stored, while the portrait palette at 287 is replaced.
      if (last >= record_words) continue;
      std::copy(layout.begin() + first, layout.begin() + last + 1, w.begin() + first);
    }
    storerecord(std::span<const int32_t>(w).first(size_t(record_words)), fnum, record_words, id);
  }
  lazyclose(fnum);
  return 0;
}

// Rebuilds the hero's node from nothing, so children this writer does not know are lost unless
// append_kept brings them back from hero.reld. That subtree must therefore not lie inside node,
// since its children are freed before the kept settings are copied. A null node is ignored.
void save_hero_as_reload(const HeroDef& hero, Node* node) {
  if (!node) return;
  freechildren(node);
  Node* name = appendchildnode(node, "name", hero.name);
  // The limit is a child of the name node; a value below 1 is left out.
  if (hero.max_name_length >= 1) appendchildnode_int(name, "maxlen", hero.max_name_length);

  Node* appearance = appendchildnode(node, "appearance");
  append_picture(appearance, "walkabout", hero.walk_pic, hero.walk_pal);
  append_picture(appearance, "portrait", hero.portrait_pic, hero.portrait_pal);
  append_picture(appearance, "battle", hero.battle_pic, hero.battle_pal);
  // append_picture returns nothing, so the node it just made is looked up again to take the hand
  // positions.
  Node* battle = GetChildByName(appearance, "battle");
  append_xy(battle, "hand_a", hero.hand_a);
  append_xy(battle, "hand_b", hero.hand_b);
  appendchildnode_int(appearance, "skipvicdance", hero.skip_victory_dance ? 1 : 0);

  if (hero.default_level >= 0) appendchildnode_int(node, "default_level", hero.default_level);
  appendchildnode_int(node, "default_weapon", hero.default_weapon);
  appendchildnode_int(node, "default_auto_battle", hero.default_auto_battle ? 1 : 0);
  appendchildnode(node, "exp_mult", hero.exp_mult);
  append_stats(node, "stats_at_zero", hero.stats_at_zero);
  append_stats(node, "stats_at_max", hero.stats_at_max);
  // Kept battle menus are copied only when the hero has them, while "stat_options" further down
  // gets an empty node if there is nothing to copy.
  append_kept(node, hero.reld, "battle_menus", false);
  append_spell_lists(node, hero);

  Node* elements = appendchildnode(node, "elements");
  for (int e = 0; e < game_elements(); ++e) {
    const float damage = hero.elementals[size_t(e)];
    // Neutral multipliers are left out. By is_one, 1.00005 is dropped (10000.5 rounds down to
    // 10000), but 0.99999 is written, since 9999.9 rounds down to 9999.
    if (!is_one(damage))
      appendchildnode(appendchildnode_int(elements, "element", e), "damage", double(damage));
  }
  // These flags are told by the presence of a node without a value, so a clear bit writes nothing.
  if (readbit(hero.bits, 0, hero_bit_rename_on_add)) appendchildnode(node, "rename_on_add");
  if (readbit(hero.bits, 0, hero_bit_rename_on_status)) appendchildnode(node, "rename_on_status");
  if (readbit(hero.bits, 0, hero_bit_hide_empty_lists)) appendchildnode(node, "hide_empty_lists");
  append_tags(node, hero);
  append_kept(node, hero.reld, "stat_options", true);
  append_counterattacks(node, hero);
}

// Saves one hero by loading and rewriting the whole document. A pass over several heroes should
// share one HeroesDocument and call write() once.
void saveherodata(const HeroDef& hero, int id) {
  HeroesDocument doc(true);
  doc.save(hero, id);
  doc.write();
}
