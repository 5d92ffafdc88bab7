// Reading a hero node of "heroes.reld". Unknown children and out-of-range
// numbers are logged and skipped; reading always goes on to the end.
#include <string>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "gamedata/global_strings.h"
#include "gamedata/hero_defs.h"
#include "storage/reload.h"

using namespace Reload;

namespace {

// where: the reader's line number, then the parent's path as the message has it.
void unexpected(const char* line, const char* path, Node* child) {
  debug(std::string("loading:") + line + ", in load_hero_from_reload: unexpected node " + path +
        NodeName(child));
}

// An attack child stored as attack + 1; a missing one means none.
int32_t attack_plus_one(Node* node) { return int32_t(GetChildInteger(node, "attack", -1) + 1); }

// Sets only what the node's children name; a picture kind without a child keeps the new
// definition's values. Inside a child that is present, a missing "pal" gives -1, the same as the
// default palette of a new record.
void read_appearance(HeroDef& hero, Node* node) {
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    if (name == "walkabout") {
      hero.walk_pic = int32_t(GetChildInteger(child, "pic"));
      hero.walk_pal = int32_t(GetChildInteger(child, "pal", -1));
    } else if (name == "battle") {
      hero.battle_pic = int32_t(GetChildInteger(child, "pic"));
      hero.battle_pal = int32_t(GetChildInteger(child, "pal", -1));
      Node* hand_a = GetChildByName(child, "hand_a");
      Node* hand_b = GetChildByName(child, "hand_b");
      hero.hand_a = {int32_t(GetChildInteger(hand_a, "x")), int32_t(GetChildInteger(hand_a, "y"))};
      hero.hand_b = {int32_t(GetChildInteger(hand_b, "x")), int32_t(GetChildInteger(hand_b, "y"))};
    } else if (name == "portrait") {
      hero.portrait_pic = int32_t(GetChildInteger(child, "pic"));
      hero.portrait_pal = int32_t(GetChildInteger(child, "pal", -1));
    } else if (name == "skipvicdance") {
      // Unlike the rename and list options of the hero node, this one goes by its value: a node
      // holding 0 leaves the dance on.
      hero.skip_victory_dance = GetInteger(child) != 0;
    } else {
      unexpected("1915", "_ch1://", child);
    }
  }
}

// Slots without a "spell" node stay at {0, 0}, which is an empty slot, so the file needs to list
// only the filled ones. A slot listed twice takes the later node.
void read_spells(HeroDef& hero, int list, Node* spells) {
  for (Node* spell = FirstChild(spells); spell; spell = NextSibling(spell)) {
    if (NodeName(spell) != "spell") {
      unexpected("1947", "list:/spells/", spell);
      continue;
    }
    const int64_t slot = GetInteger(spell);
    if (slot < 0 || slot >= hero_spell_slots) {
      debug("out-of-bounds spell slot " + std::to_string(slot));
      continue;
    }
    SpellListEntry& entry = hero.spell_lists[size_t(list)][size_t(slot)];
    entry.attack = attack_plus_one(spell);
    // Both values are shifted by one to leave 0 free for a special meaning. A spell learnt at
    // level 5 stores 6 and one learnt at level 0 stores 1, while "itemlearn" stores 0 and makes
    // any "learnlev" beside it count for nothing.
    entry.learned =
        HasChild(spell, "itemlearn") ? 0 : int32_t(GetChildInteger(spell, "learnlev") + 1);
  }
}

void read_spell_lists(HeroDef& hero, Node* node) {
  for (Node* list_node = FirstChild(node); list_node; list_node = NextSibling(list_node)) {
    if (NodeName(list_node) != "list") {
      unexpected("1952", "_ch1://", list_node);
      continue;
    }
    const int64_t list = GetInteger(list_node);
    if (list < 0 || list >= hero_spell_lists) {
      // hero.name is filled by the "name" child of the hero node, so it is still empty here if
      // that child comes after "spell_lists".
      debug("out-of-bounds spell list " + std::to_string(list) + " for hero " + hero.name);
      continue;
    }
    hero.list_names[size_t(list)] = GetChildString(list_node, "name");
    // A list marked both ways is a random one.
    hero.list_types[size_t(list)] = HasChild(list_node, "random")    ? 2
                                    : HasChild(list_node, "use_lmp") ? 1
                                                                     : 0;
    read_spells(hero, int(list), GetChildByName(list_node, "spells"));
  }
}

// Ranges are appended in file order and repeats are kept. The list starts empty because
// load_hero_from_reload replaces the whole record first.
void read_checks(HeroDef& hero, Node* node) {
  for (Node* range = FirstChild(node); range; range = NextSibling(range)) {
    if (NodeName(range) != "range") {
      unexpected("1978", "_ch5://", range);
      continue;
    }
    const std::string kind = GetChildString(range, "kind");
    if (kind != "level") {
      debug("load_hero_from_reload: Unsupported hero tag check range kind \"" + kind +
            "\" for " + hero.name);
      continue;
    }
    hero.checks.push_back(TagRangeCheck{tag_check_level, int32_t(GetChildInteger(range, "tag")),
                                        int32_t(GetChildInteger(range, "min")),
                                        int32_t(GetChildInteger(range, "max"))});
  }
}

void read_tags(HeroDef& hero, Node* node) {
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    // Read for each child before its name is known; for "checks" the number goes unused and the
    // children are read instead.
    const int32_t tag = int32_t(GetInteger(child));
    if (name == "have_hero") {
      hero.have_tag = tag;
    } else if (name == "is_alive") {
      hero.alive_tag = tag;
    } else if (name == "is_leader") {
      hero.leader_tag = tag;
    } else if (name == "is_active") {
      hero.active_tag = tag;
    } else if (name == "checks") {
      read_checks(hero, child);
    } else {
      unexpected("1979", "_ch1://", child);
    }
  }
}

// The "attack" children of a node's children named item_name whose values
// index table; others logged with where, out-of-range ones with what.
template <size_t N>
void read_counter_table(HeroDef& hero, Node* node, const char* item_name, const char* where,
                        const char* what, std::array<int32_t, N>& table) {
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    if (NodeName(child) != item_name) {
      unexpected(where, "_ch7://", child);
      continue;
    }
    const int64_t index = GetInteger(child);
    // The bound is the table's own size, so the same code accepts 0..63 for elements and 0..11 for
    // stats.
    if (index < 0 || index >= int64_t(N)) {
      debug("out-of-bounds " + std::string(what) + " " + std::to_string(index) + " for hero " +
            hero.name + " counter attacks");
      continue;
    }
    // An entry holding attack 7 is stored as 8, and one without an "attack" child as 0, the same
    // as an index that is not listed.
    table[size_t(index)] = attack_plus_one(child);
  }
}

void read_counterattacks(HeroDef& hero, Node* node) {
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    if (name == "nonelemental") {
      // This walk only logs strays; the attack itself is looked up by name after it.
      for (Node* part = FirstChild(child); part; part = NextSibling(part)) {
        if (NodeName(part) != "attack") unexpected("1983", "_ch7://", part);
      }
      hero.nonelemental_counter_attack = attack_plus_one(child);
    } else if (name == "elemental") {
      read_counter_table(hero, child, "element", "1994", "elemental",
                         hero.elemental_counter_attacks);
    } else if (name == "statdamage") {
      read_counter_table(hero, child, "stat", "2005", "stat", hero.stat_counter_attacks);
    } else {
      unexpected("2006", "_ch1://", child);
    }
  }
}

}  // namespace

// Starts from a fresh definition, then lets each known child overwrite its part, so a field the
// node lacks has its default and nothing survives from the hero held before. The children may come
// in any order, except that log messages show the hero's name only once "name" has been read.
void load_hero_from_reload(HeroDef& herodef, Node* node, int id) {
  // This assignment frees the node herodef.reld held, so node must not be that one or lie inside
  // it.
  herodef = HeroDef(id);
  // A stored level of 0 is valid and equals the constructor's default, so a separate flag has to
  // record whether the child was there.
  bool have_default_level = false;
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    const std::string name = NodeName(child);
    if (name == "name") {
      herodef.name = GetString(child);
      herodef.max_name_length = int32_t(GetChildInteger(child, "maxlen"));
    } else if (name == "appearance") {
      read_appearance(herodef, child);
    } else if (name == "default_level") {
      herodef.default_level = int32_t(GetInteger(child));
      have_default_level = true;
    } else if (name == "default_weapon") {
      herodef.default_weapon = int32_t(GetInteger(child));
    } else if (name == "default_auto_battle") {
      herodef.default_auto_battle = GetInteger(child) != 0;
    } else if (name == "exp_mult") {
      herodef.exp_mult = GetFloat(child);
    } else if (name == "stats_at_zero") {
      ReadStatsNode(child, herodef.stats_at_zero);
    } else if (name == "stats_at_max") {
      ReadStatsNode(child, herodef.stats_at_max);
    } else if (name == "spell_lists") {
      read_spell_lists(herodef, child);
    } else if (name == "elements") {
      // The text is only for the out-of-range message, for example "hero 3: Bob".
      ReadElementalFloatsNode(child, herodef.elementals,
                              "hero " + std::to_string(id) + ": " + herodef.name);
    } else if (name == "rename_on_add") {
      // The presence of the node is enough to set the bit; its value is not looked at. The next
      // two options work the same way.
      setbit(herodef.bits, 0, hero_bit_rename_on_add, 1);
    } else if (name == "rename_on_status") {
      setbit(herodef.bits, 0, hero_bit_rename_on_status, 1);
    } else if (name == "hide_empty_lists") {
      setbit(herodef.bits, 0, hero_bit_hide_empty_lists, 1);
    } else if (name == "tags") {
      read_tags(herodef, child);
    } else if (name == "counterattacks") {
      read_counterattacks(herodef, child);
    } else if (name == "battle_menus" || name == "stat_options") {
      // kept in reld for the battle menus and the status screen
    } else {
      unexpected("2010", "parent:/", child);
    }
  }
  // Overrides the 0 of a new definition, so later code can tell "none given" from level 0.
  if (!have_default_level) herodef.default_level = -1;
  // The copy lives in the global document, so the caller may free the one node came from. It takes
  // the place of the default node made by the constructor, which reset frees; with a null node
  // that default stays, and reld is still not null.
  if (node) herodef.reld.reset(global_reload_node_copy(node));
}
