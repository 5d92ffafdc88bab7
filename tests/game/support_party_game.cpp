/*
 * Builds a party test game out of fixed tables and writes it to disk. The hero and item builders
 * each turn one row of the tables into a definition. The definitions are gathered into two reload
 * documents, whose bytes join the stock game data as extra lumps before the folder is written.
 * Because the exported tables feed the builders directly, a changed number reaches both the game
 * and the tests' arithmetic.
 */
#include "support_party_game.h"

#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/game_data.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "gamedata/item_defs.h"
#include "storage/reload.h"

namespace party_game {

const std::array<std::array<int, 12>, kHeroes> zero = {{
    {10, 5, 3, 4, 2, 1, 6, 7, 8, 0, 9, 1},
    {20, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0},
    {15, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0},
    {30, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0},
}};
const std::array<std::array<int, 12>, kHeroes> top = {{
    {999, 99, 150, 140, 130, 120, 110, 100, 90, 80, 70, 5},
    {2000, 50, 300, 200, 100, 50, 25, 12, 6, 3, 1, 0},
    {500, 400, 60, 70, 80, 90, 100, 110, 120, 130, 140, 3},
    {9999, 999, 255, 255, 255, 255, 255, 255, 255, 255, 255, 10},
}};
const std::array<double, kHeroes> exp_mult = {0.2, 1.5, 0.1, 0.35};
const std::array<int, kHeroes> default_level = {1, -1, 5, 8};
const std::array<std::array<float, kElements>, kHeroes> elementals = {{
    {0.5f, 0.18f, 2.0f, 0.0f, -1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
}};
const std::array<std::string, 8> item_name = {"Stick", "Potion", "Sword",  "Shield",
                                              "Amulet", "Gem",   "Herb",   "Broadsword"};
const std::array<std::array<float, kElements>, 8> item_elementals = {{
    {1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1},
    {0.24f, 1, 1, 1, 1},
    {0.5f, 1, -0.5f, 1, 1},
    {1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1},
}};
// Short rows are padded with zeros: {0, 0, 2} gives the Stick a bonus of 2 in stat 2 and nothing
// elsewhere, and {} gives no bonus at all.
const std::array<std::array<int, 12>, 8> item_bonus = {{
    {0, 0, 2},
    {},
    {0, 0, 10},
    {0, 0, 0, 0, 5},
    {0, 3},
    {},
    {},
    {0, 0, 20},
}};

namespace {

HeroDef hero_def(int id) {
  HeroDef h(id);
  const char* names[kHeroes] = {"Alda", "Brem", "Cara", "Dorn"};
  h.name = names[id];
  h.default_level = default_level[size_t(id)];
  h.exp_mult = exp_mult[size_t(id)];
  // Hero 0 starts with the Stick, the others with the Broadsword.
  h.default_weapon = id == 0 ? 0 : 7;
  h.walk_pic = id;
  h.portrait_pic = 10 + id;
  h.portrait_pal = 20 + id;
  for (int i = 0; i < 12; ++i) {
    h.stats_at_zero[size_t(i)] = zero[size_t(id)][size_t(i)];
    h.stats_at_max[size_t(i)] = top[size_t(id)][size_t(i)];
  }
  // Filled first so that elements past the kElements listed in the table keep a neutral multiplier
  // of 1.
  h.elementals.fill(1.0f);
  for (int k = 0; k < kElements; ++k) h.elementals[size_t(k)] = elementals[size_t(id)][size_t(k)];
  // Tags: hero h uses 10 h + 10 .. 10 h + 14 (have, alive, leader, active,
  // levels 5-10).
  const int t = 10 * id + 10;
  // The base is 10 for hero 0 and 40 for hero 3, whose level check therefore uses tag 44. The
  // items' tags start at 60, clear of all the hero tags.
  h.have_tag = t;
  h.alive_tag = t + 1;
  h.leader_tag = t + 2;
  h.active_tag = t + 3;
  h.checks.push_back(TagRangeCheck{tag_check_level, t + 4, 5, 10});
  if (id == 0) {
    // List 0 "Magic" uses level MP: entry 0 attack 3 learnt at level 5,
    // entry 1 attack 7 taught by an item.
    h.list_names[0] = "Magic";
    h.list_types[0] = 1;
    // Both numbers are stored one higher than they mean: 4 is attack 3 and 6 is level 5. The 0 in
    // the next entry thus names no level, which leaves attack 7 to be taught.
    h.spell_lists[0][0] = SpellListEntry{4, 6};
    h.spell_lists[0][1] = SpellListEntry{8, 0};
  }
  return h;
}

ItemDef item_def(int id) {
  ItemDef it;
  it.name = item_name[size_t(id)];
  for (int k = 0; k < kElements; ++k)
    it.elemental_resist[size_t(k)] = item_elementals[size_t(id)][size_t(k)];
  for (int i = 0; i < 12; ++i) it.stat_bonuses.sta[size_t(i)] = item_bonus[size_t(id)][size_t(i)];
  // Items 0, 2 and 7 share equip slot 0, the Shield has slot 1 and the Amulet slot 2; the other
  // three cannot be equipped.
  switch (id) {
    case 0: it.eqslots[0] = true; break;
    case 1:
      it.consumed_by_use = true;
      it.battle_items_menu_attack = 0;
      it.tags = {60, 61, 0, 0};
      break;
    case 2:
      it.eqslots[0] = true;
      it.tags = {62, 0, 63, 64};
      break;
    case 3: it.eqslots[1] = true; break;
    case 4: it.eqslots[2] = true; break;
    case 5:
      // The plain attack number, matching the 8 in hero 0's second list entry.
      it.teach_spell = 7;
      it.stacksize = 1;
      it.cannot_be_sold_or_dropped = true;
      break;
    case 6:
      it.stacksize = 4;
      it.oob_attack = 2;
      it.consumed_by_use = true;
      break;
    case 7: it.eqslots[0] = true; break;
  }
  return it;
}

// Takes over the document: it is saved to a temporary folder, freed, and handed back as the file's
// bytes, so the caller must not use doc afterwards.
std::string document_bytes(Reload::Doc* doc) {
  fixtures::TempDir tmp("qnd_party_doc");
  fixtures::write_document(tmp.at("doc.reld"), doc);
  Reload::FreeDocument(doc);
  return fixtures::read_file_bytes(tmp.at("doc.reld"));
}

}  // namespace

bool write(const std::string& dir) {
  fixtures::GameData game = fixtures::current_game_data();
  // The highest hero id, 3 for four heroes, whereas word 89 below holds a count.
  game.gen[35] = kHeroes - 1;
  game.gen[82] = 7;
  game.gen[89] = kElements;
  game.gen[87] = 99;
  game.gen[191] = 99;
  game.gen[193] = 99;
  game.gen[206] = 0;
  game.gen[230] = 5;
  game.gen[231] = 6;
  game.gen[232] = 7;
  game.gen[173] = 3;
  game.gen[174] = 4;
  game.gen[90] = 50;
  game.gen[91] = 25;
  Reload::Doc* heroes = fixtures::new_document("heroes");
  for (int id = 0; id < kHeroes; ++id)
    fixtures::append_hero_node(Reload::DocumentRoot(heroes), id, hero_def(id));
  game.extra.push_back({"heroes.reld", document_bytes(heroes)});
  Reload::Doc* items = fixtures::new_document("items");
  // The writer stores the elements of the game whose data is loaded.
  const int32_t loaded_elements = gen[89];
  gen[89] = kElements;
  for (int id = 0; id < 8; ++id) save_item_as_reload(item_def(id), id, items);
  gen[89] = loaded_elements;
  game.extra.push_back({"items.reld", document_bytes(items)});
  return fixtures::write_game_rpgdir(dir, game);
}

}  // namespace party_game
