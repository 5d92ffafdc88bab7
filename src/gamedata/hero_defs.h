// Hero definitions: what the game's author set for each hero, read one hero
// at a time from "heroes.reld" (or the old ".dt0" lump), the hero battle
// formations of "heroform.reld", and the global document that keeps copies
// of definition nodes for later readers (battle menus, stat options).
//
// Hero data comes from games: every count, index and record size is bounded,
// and damaged input is logged and skipped, never read past.
// getheroname is declared in core/needs_gamedata.h. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "gamedata/global_strings.h"   // max_elements

namespace Reload {
struct Node;
struct Doc;
}

// A tag kept on while a hero's level is in min..max (kind 1, the only kind).
struct TagRangeCheck {
  int32_t kind = 0;
  int32_t tag = 0;
  int32_t min = 0;
  int32_t max = 0;
};
constexpr int32_t tag_check_level = 1;

// One slot of a spell list; both values are stored plus one, 0 meaning an
// empty slot (attack) or a spell learnt from an item (learned).
struct SpellListEntry {
  int32_t attack = 0;
  int32_t learned = 0;
};

constexpr int hero_spell_lists = 4;
constexpr int hero_spell_slots = 24;
constexpr int hero_stats = 12;

// Hero option bits (of the 48 in `bits`).
constexpr int hero_bit_rename_on_add = 24;
constexpr int hero_bit_rename_on_status = 25;
constexpr int hero_bit_hide_empty_lists = 26;

// Owns one node of the global definition-node document (below): frees it
// when it goes, and a copy owns a copy of the node.
class OwnedGlobalNode {
 public:
  OwnedGlobalNode() = default;
  ~OwnedGlobalNode() { reset(); }
  OwnedGlobalNode(const OwnedGlobalNode& other);
  OwnedGlobalNode& operator=(const OwnedGlobalNode& other);
  OwnedGlobalNode(OwnedGlobalNode&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
  OwnedGlobalNode& operator=(OwnedGlobalNode&& other) noexcept;
  // Frees the node held and takes node (null: holds none).
  void reset(Reload::Node* node = nullptr);
  Reload::Node* get() const { return node_; }
  operator Reload::Node*() const { return node_; }

 private:
  Reload::Node* node_ = nullptr;
};

struct HeroDef {
  std::string name;
  int32_t battle_pic = 0, battle_pal = -1;
  int32_t walk_pic = 0, walk_pal = -1;
  int32_t portrait_pic = 0, portrait_pal = -1;
  int32_t default_level = 0;   // -1 when a stored hero gives none
  double exp_mult = 0.2;
  int32_t default_weapon = 0;
  std::array<int32_t, hero_stats> stats_at_zero{};
  std::array<int32_t, hero_stats> stats_at_max{};
  std::array<std::array<SpellListEntry, hero_spell_slots>, hero_spell_lists> spell_lists{};
  std::array<float, max_elements> elementals{};
  std::array<int32_t, max_elements> elemental_counter_attacks{};   // attack + 1
  int32_t nonelemental_counter_attack = 0;                          // attack + 1
  std::array<int32_t, hero_stats> stat_counter_attacks{};          // attack + 1
  std::array<int32_t, 3> bits{};   // 16 bits used per word
  std::array<std::string, hero_spell_lists> list_names;
  std::array<int32_t, hero_spell_lists> list_types{};   // 0 plain, 1 level-MP, 2 random
  int32_t have_tag = 0, alive_tag = 0, leader_tag = 0, active_tag = 0;
  std::vector<TagRangeCheck> checks;
  int32_t max_name_length = 0;
  XYPair hand_a, hand_b;
  bool default_auto_battle = false;
  bool skip_victory_dance = false;
  // The hero's whole node, kept in the global definition-node document;
  // never null for a constructed record.
  OwnedGlobalNode reld;

  // A new definition of hero id: the defaults above, every elemental 1.0 and
  // a node holding the default battle menus.
  explicit HeroDef(int id = 0);
};

// Gives the definition a fresh "hero" node (value id) with the default
// battle menus and an empty "stat_options", freeing the one it had.
void create_default_battle_menus(HeroDef& herodef, int id);

// Fills herodef for hero id from "heroes.reld" in the working folder when it
// holds "/hero[id]", else from the game's ".dt0" lump.
void loadherodata(HeroDef& herodef, int id);
// The two readers: a hero node of "heroes.reld", and record id of an old
// ".dt0" file (an id outside 0..gen[35] is logged and leaves a new record).
void load_hero_from_reload(HeroDef& herodef, Reload::Node* node, int id);
void load_hero_from_old_dt0(HeroDef& herodef, const std::string& filename, int id);

// The writers, the upgrader's: saveherodata writes hero id as the ".dt0"
// record (game_lump_prefix + ".dt0") and then as "/hero[id]" of
// "heroes.reld" in the working folder (made when missing).
void saveherodata(const HeroDef& herodef, int id);
// Record id of the ".dt0" file: only the words of the stored record size are
// written, the rest of a longer record keeps its bytes. 0, or the OPENFILE
// error code when the file cannot be opened (nothing written).
int save_hero_as_dt0(const std::string& filename, const HeroDef& herodef, int id);
// Replaces node's children with the hero's, in the order the reader expects.
void save_hero_as_reload(const HeroDef& herodef, Reload::Node* node);

// Hand position a (which = 0) or b (which = 1) of hero id's battle sprite;
// another which is logged and gives (0, 0).
XYPair get_hero_hand_pos(int id, int which);

// A hero battle formation: the four party positions' offsets in battle.
struct HeroFormationSlot {
  int32_t marker = 0;
  int32_t x = 0;
  int32_t y = 0;
};
struct HeroFormation {
  std::array<HeroFormationSlot, 4> slots{};
};
// Fills formation with the defaults, then with formation `number` of
// "heroform.reld" in the working folder when it has one.
void load_hero_formation(HeroFormation& formation, int number);

// The global definition-node document: made on first use with an unnamed
// root, under which every node below is appended; kept for the whole run.
Reload::Doc* global_reload_doc();
// A copy of node (with its subtree) appended under the root; null for null.
Reload::Node* global_reload_node_copy(Reload::Node* node);
// A new empty node of that name appended under the root.
Reload::Node* new_global_reload_node(const std::string& name);
