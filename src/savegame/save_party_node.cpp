// The "party" child of the save document: the 41 party slots with every
// value of their heroes that play changes.
#include <algorithm>
#include <array>
#include <string>

#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/hero_stats.h"
#include "game/party_changes.h"
#include "gamedata/hero_defs.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"

namespace {

// Turns gam.hero into slot nodes and back. The writer emits each slot, occupied or not, and leaves
// out some values that are empty or equal to a default. For a slot with an id the reader first
// calls addhero and then lays the saved values over the result, so many values absent from the
// file keep what that call left. Spell lists go through gamestate_spelllist_from_reload. Unknown
// nodes are reported, and the walk goes on with the next sibling.
constexpr const char* kReader = "gamestate_party_from_reload";
constexpr int kGenElements = 89;

// Takes the element count from gen and holds it to 0..64: 70 gives 64, -1 gives 0, and a gen too
// short to hold the word gives 0. Writer and reader share it, so both stop at the same element.
int element_count() {
  const int n = gen.size() > size_t(kGenElements) ? gen[kGenElements] : 0;
  return std::clamp(n, 0, 64);
}

void pic_pal_node(Reload::Node* parent, const char* name, int32_t pic, int32_t pal) {
  Reload::Node* n = Reload::appendchildnode(parent, name);
  Reload::appendchildnode(n, "pic", pic);
  Reload::appendchildnode(n, "pal", pal);
}

void write_slot(Reload::Node* party, int slot) {
  const HeroState& h = gam.hero[size_t(slot)];
  Reload::Node* s = Reload::appendchildnode(party, "slot", slot);
  // A negative id marks an empty slot, which still gets its name, stats and lists but no id, hand,
  // portrait or elements.
  const bool hero = h.id >= 0;
  if (hero) Reload::appendchildnode(s, "id", h.id);
  Reload::appendchildnode(s, "name", std::string_view(h.name));
  if (h.locked) Reload::appendchildnode(s, "locked");
  Reload::Node* stats = Reload::appendchildnode(s, "stats");
  for (int i = 0; i < kHeroStats; ++i) {
    // A stat is left out when all three values are zero; cur 0, max 0 and base 5 is still written.
    // The reader touches just the stats that have a node.
    if (h.base[size_t(i)] == 0 && h.cur[size_t(i)] == 0 && h.max[size_t(i)] == 0) continue;
    Reload::Node* st = Reload::appendchildnode(stats, "stat", i);
    Reload::appendchildnode(st, "cur", h.cur[size_t(i)]);
    Reload::appendchildnode(st, "max", h.max[size_t(i)]);
    Reload::appendchildnode(st, "base", h.base[size_t(i)]);
  }
  Reload::appendchildnode(s, "lev", h.lev);
  Reload::appendchildnode(s, "lev_gain", h.lev_gain);
  Reload::appendchildnode(s, "exp", h.exp_cur);
  Reload::appendchildnode(s, "exp_next", h.exp_next);
  Reload::appendchildnode(s, "exp_mult", h.exp_mult);
  Reload::appendchildnode(s, "def_wep", h.def_wep);
  Reload::appendchildnode(s, "auto_battle", h.auto_battle ? 1 : 0);
  // The node itself carries the override: the reader sets hand_pos_overridden when it meets a
  // valid frame.
  if (hero && h.hand_pos_overridden) {
    Reload::Node* hand = Reload::appendchildnode(s, "hand");
    for (int f = 0; f < 2; ++f) {
      Reload::Node* fr = Reload::appendchildnode(hand, "frame", f);
      Reload::appendchildnode(fr, "x", h.hand_pos[size_t(f)].x);
      Reload::appendchildnode(fr, "y", h.hand_pos[size_t(f)].y);
    }
  }
  pic_pal_node(s, "in_battle", h.battle_pic, h.battle_pal);
  pic_pal_node(s, "walkabout", h.pic, h.pal);
  if (hero) {
    HeroDef def;
    // The definition is loaded so that the portrait can be saved as a difference from it. A pic
    // equal to the definition's gets no child, and the reader then leaves the field as it stands
    // after addhero.
    loadherodata(def, h.id);
    Reload::Node* por = Reload::appendchildnode(s, "portrait");
    if (h.portrait_pic != def.portrait_pic) Reload::appendchildnode(por, "pic", h.portrait_pic);
    if (h.portrait_pal != def.portrait_pal) Reload::appendchildnode(por, "pal", h.portrait_pal);
  }
  Reload::Node* lists = Reload::appendchildnode(s, "spell_lists");
  for (int l = 0; l < 4; ++l) {
    Reload::Node* list = Reload::appendchildnode(lists, "list", l);
    // The list number is stored a second time as the value of the spells node, and
    // gamestate_spelllist_from_reload compares the two.
    Reload::Node* spells = Reload::SetChildInteger(list, "spells", l);
    for (int e = 0; e < 24; ++e) {
      const int32_t entry = h.spells[size_t(l)][size_t(e)];
      // Entries are kept one above the attack number so that 0 can mean empty: entry 8 is saved as
      // attack 7, and the reader adds the 1 back.
      if (entry == 0) continue;
      Reload::Node* sp = Reload::appendchildnode(spells, "spell", e);
      Reload::appendchildnode(sp, "attack", entry - 1);
    }
  }
  Reload::Node* lmp = Reload::appendchildnode(s, "level_mp");
  // The test is on the default but the saved value is the current one, so a level with default 3
  // and current 0 is still written, as 0.
  for (int i = 0; i < 8; ++i)
    if (default_level_mp(h, i) != 0)
      Reload::Ext::setkeyvaluenode(lmp, "lev", i, h.levelmp[size_t(i)], "val");
  Reload::Node* eq = Reload::appendchildnode(s, "equipment");
  for (int i = 0; i < 5; ++i)
    if (h.equip[size_t(i)] >= 0) Reload::Ext::setkeyvaluenode(eq, "equip", i, h.equip[size_t(i)], "item");
  if (hero) {
    Reload::Node* el = Reload::appendchildnode(s, "elements");
    for (int e = 0; e < element_count(); ++e) {
      Reload::Node* en = Reload::appendchildnode(el, "element", e);
      Reload::appendchildnode(en, "damage", double(h.elementals[size_t(e)]));
    }
  }
}

// Fills whichever of the two fields has a child; a missing child leaves its field alone. The line
// argument is the number used when reporting an unknown child.
void read_pic_pal(Reload::Node* node, int line, int32_t& pic, int32_t& pal) {
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name == "pic") pic = save_int(ch);
    else if (name == "pal") pal = save_int(ch);
    else savereport::unexpected(line, kReader, "_ch2://", name);
  });
}

void read_slot(Reload::Node* s, int slot) {
  HeroState& h = gam.hero[size_t(slot)];
  // addhero runs before the walk so that the saved values land on top of what it sets. It needs
  // the level as an argument, so that is fetched ahead, wherever the lev node stands in the slot.
  // A slot without an id skips the call and keeps the id gam already holds.
  if (Reload::Node* id = Reload::GetChildByName(s, "id"))
    addhero(save_int(id), slot, save_child_int(s, "lev"), 0, -1);
  bool saw_locked = false, saw_stats = false, saw_battle = false, saw_walk = false,
       saw_auto = false, saw_lists = false, saw_lmp = false, saw_equip = false, repair = false;
  walk_save_node(s, [&](Reload::Node* ch, std::string_view name) {
    // The id was used above; the other names are accepted without a report and their values are
    // not read.
    if (name == "id" || name == "rename_on_add" || name == "rename_on_status" ||
        name == "hide_empty_lists" || name == "battle_menus" || name == "wep")
      return;
    if (name == "name") h.name = Reload::GetString(ch);
    else if (name == "locked") {
      saw_locked = true;
      h.locked = -1;
    } else if (name == "lev") h.lev = save_int(ch);
    else if (name == "lev_gain") h.lev_gain = save_int(ch);
    else if (name == "exp") h.exp_cur = save_int(ch);
    else if (name == "exp_next") h.exp_next = save_int(ch);
    else if (name == "def_wep") h.def_wep = save_int(ch);
    else if (name == "exp_mult") h.exp_mult = Reload::GetFloat(ch);
    else if (name == "auto_battle") {
      saw_auto = true;
      h.auto_battle = Reload::GetInteger(ch) != 0 ? -1 : 0;
    } else if (name == "stats") {
      saw_stats = true;
      walk_save_node(ch, [&](Reload::Node* st, std::string_view sname) {
        if (sname != "stat") {
          savereport::unexpected(650, kReader, "_ch2://", sname);
          return;
        }
        const int64_t i = Reload::GetInteger(st);
        if (i < 0 || i > 11) {
          rsav_slot_error("invalid stat id " + std::to_string(i));
          return;
        }
        h.cur[size_t(i)] = save_child_int(st, "cur");
        h.max[size_t(i)] = save_child_int(st, "max");
        // A single stat without a base turns on the repair after the walk, which recomputes the
        // base of all twelve stats.
        if (Reload::Node* b = Reload::GetChildByName(st, "base")) h.base[size_t(i)] = save_int(b);
        else repair = true;
      });
    } else if (name == "in_battle") {
      saw_battle = true;
      read_pic_pal(ch, 662, h.battle_pic, h.battle_pal);
    } else if (name == "walkabout") {
      saw_walk = true;
      read_pic_pal(ch, 667, h.pic, h.pal);
    } else if (name == "portrait") {
      read_pic_pal(ch, 672, h.portrait_pic, h.portrait_pal);
    } else if (name == "hand") {
      walk_save_node(ch, [&](Reload::Node* fr, std::string_view fname) {
        if (fname != "frame") {
          savereport::unexpected(685, kReader, "_ch2://", fname);
          return;
        }
        const int64_t f = Reload::GetInteger(fr);
        if (f < 0 || f > 1) {
          rsav_slot_error("Invalid hand position frame num " + std::to_string(f));
          return;
        }
        // Set after the range check, so a hand node with no valid frame does not count as an
        // override.
        h.hand_pos_overridden = -1;
        h.hand_pos[size_t(f)] = XYPair{save_child_int(fr, "x"), save_child_int(fr, "y")};
      });
    } else if (name == "elements") {
      walk_save_node(ch, [&](Reload::Node* en, std::string_view ename) {
        if (ename == "weak" || ename == "strong" || ename == "absorb") return;
        if (ename != "element") {
          savereport::unexpected(707, kReader, "_ch2://", ename);
          return;
        }
        const int64_t e = Reload::GetInteger(en);
        // Dropped without a report, so a save made with more elements than the game now has still
        // loads. With a count of 8, elements 0 to 7 are kept and 8 is dropped.
        if (e < 0 || e >= element_count()) return;
        Reload::Node* dmg = Reload::GetChildByName(en, "damage");
        h.elementals[size_t(e)] = dmg ? float(Reload::GetFloat(dmg)) : 1.0f;
      });
    } else if (name == "spell_lists") {
      saw_lists = true;
      walk_save_node(ch, [&](Reload::Node* list, std::string_view lname) {
        if (lname != "list") {
          savereport::unexpected(719, kReader, "_ch2://", lname);
          return;
        }
        const int64_t l = Reload::GetInteger(list);
        if (l < 0 || l > 3) {
          rsav_slot_error("invalid spell list id " + std::to_string(l));
          return;
        }
        gamestate_spelllist_from_reload(slot, int(l), list);
      });
    } else if (name == "level_mp") {
      saw_lmp = true;
      walk_save_node(ch, [&](Reload::Node* lev, std::string_view lname) {
        if (lname != "lev") {
          savereport::unexpected(731, kReader, "_ch2://", lname);
          return;
        }
        const int64_t i = Reload::GetInteger(lev);
        if (i < 0 || i > 7) {
          rsav_slot_error("invalid level mp slot " + std::to_string(i));
          return;
        }
        h.levelmp[size_t(i)] = save_child_int(lev, "val");
      });
    } else if (name == "equipment") {
      saw_equip = true;
      walk_save_node(ch, [&](Reload::Node* eq, std::string_view qname) {
        if (qname != "equip") {
          savereport::unexpected(743, kReader, "_ch2://", qname);
          return;
        }
        const int64_t i = Reload::GetInteger(eq);
        if (i < 0 || i > 4) {
          rsav_slot_error("invalid equip slot " + std::to_string(i));
          return;
        }
        Reload::Node* item = Reload::GetChildByName(eq, "item");
        // An equip node without an item empties the slot with -1, whereas no node at all leaves
        // the slot as it was.
        h.equip[size_t(i)] = item ? save_int(item) : -1;
      });
    } else {
      savereport::unexpected(745, kReader, "slot:/", name);
    }
  });
  // For locked and auto_battle, absence means off. The other sections checked here are reported
  // when missing, but the hero's values stay as they are.
  if (!saw_locked) h.locked = 0;
  if (!saw_stats) savereport::missing(633, kReader, "slot:/stats");
  if (!saw_battle) savereport::missing(659, kReader, "slot:/in_battle");
  if (!saw_walk) savereport::missing(664, kReader, "slot:/walkabout");
  if (!saw_auto) h.auto_battle = 0;
  if (!saw_lists) savereport::missing(709, kReader, "slot:/spell_lists");
  if (!saw_lmp) savereport::missing(721, kReader, "slot:/level_mp");
  if (!saw_equip) savereport::missing(733, kReader, "slot:/equipment");
  // Waits for the end of the walk so that max and equipment have been read, whatever their order
  // in the file. The base is max less the equipment bonus: 120 with a bonus of 20 gives 100. The
  // subtraction is unsigned so that extreme values wrap instead of overflowing a signed integer.
  if (repair) {
    std::array<int32_t, 12> bonus{};
    hero_total_equip_bonuses(slot, bonus);
    for (size_t i = 0; i < 12; ++i) h.base[i] = int32_t(uint32_t(h.max[i]) - uint32_t(bonus[i]));
  }
}

}  // namespace

void gamestate_party_to_reload(Reload::Node* parent) {
  Reload::Node* party = Reload::SetChildNode(parent, "party");
  for (int slot = 0; slot < kPartySlots; ++slot) write_slot(party, slot);
}

void gamestate_party_from_reload(Reload::Node* node) {
  walk_save_node(node, [&](Reload::Node* ch, std::string_view name) {
    if (name != "slot") {
      savereport::unexpected(758, kReader, "node:/", name);
      return;
    }
    const int64_t slot = Reload::GetInteger(ch);
    if (slot < 0 || slot > kLastPartySlot) {
      rsav_slot_error("invalid hero party slot " + std::to_string(slot));
      return;
    }
    read_slot(ch, int(slot));
  });
}

void gamestate_spelllist_from_reload(int slot, int list, Reload::Node* node) {
  constexpr const char* reader = "gamestate_spelllist_from_reload";
  Reload::Node* spells = Reload::GetChildByName(node, "spells");
  if (!spells) {
    savereport::expected(763, reader, "parent:/spells");
    // A missing spells node counts as number 0 in this check, so list 0 gives one report and list
    // 2 gives two.
    if (list != 0) rsav_slot_error("spell list id mismatch " + std::to_string(list) + "<>0");
    return;
  }
  const int64_t value = Reload::GetInteger(spells);
  // After a mismatch is reported the read goes on, and the list argument decides the target: list
  // 1 holding spells 2 still loads into list 1.
  if (value != list)
    rsav_slot_error("spell list id mismatch " + std::to_string(list) + "<>" + std::to_string(value));
  auto& entries = gam.hero[size_t(slot)].spells[size_t(list)];
  walk_save_node(spells, [&](Reload::Node* sp, std::string_view name) {
    if (name != "spell") {
      savereport::unexpected(779, reader, "node:/", name);
      return;
    }
    const int64_t e = Reload::GetInteger(sp);
    if (e < 0 || e > 23) {
      rsav_slot_error("invalid spell list slot " + std::to_string(e));
      return;
    }
    // Undoes the writer's minus one: attack 7 becomes entry 8, and -1 becomes 0, an empty entry.
    // Unsigned addition lets the largest attack number wrap without signed overflow.
    entries[size_t(e)] = int32_t(uint32_t(save_child_int(sp, "attack")) + 1u);
  });
}
