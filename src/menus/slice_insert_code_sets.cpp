// The insert codes each engine screen knows: the keyboard's prompt, the
// status screen and its stat planks, the item screen and its planks.
#include <cctype>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/strutil.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "gamedata/global_strings.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "menus/hero_stat_options.h"
#include "menus/shop_stock_rules.h"
#include "menus/slice_insert_codes.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char can hold.
std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The party slot's hero, or null for an empty or impossible slot.
const HeroState* hero_in_slot(void* slot_arg) {
  if (!slot_arg) return nullptr;
  const int32_t slot = *static_cast<int32_t*>(slot_arg);
  // Two kinds of absence end up as null: a slot number outside the party array, and a slot whose
  // hero id is negative. The result points into gam.hero, so it must not be kept past a change to
  // the party.
  if (slot < 0 || slot >= int32_t(gam.hero.size())) return nullptr;
  const HeroState& hero = gam.hero[size_t(slot)];
  return hero.id >= 0 ? &hero : nullptr;
}

std::string stat_label(int stat) {
  std::vector<std::string> names;
  getstatnames(names);
  return stat >= 0 && stat < int(names.size()) ? names[size_t(stat)] : std::string();
}

// "LABEL", "CUR", "MAX" or "BASE" of one stat; false for another field.
bool stat_field(const HeroState& hero, int stat, const std::string& field, std::string& out) {
  // Indexes the stat arrays unchecked, so callers must pass a stat from 0 to kHeroStats - 1. When
  // the field is unknown, out is left alone.
  if (field == "LABEL") out = stat_label(stat);
  else if (field == "CUR") out = std::to_string(hero.cur[size_t(stat)]);
  else if (field == "MAX") out = std::to_string(hero.max[size_t(stat)]);
  else if (field == "BASE") out = std::to_string(hero.base[size_t(stat)]);
  else return false;
  return true;
}

// Also rejects the -1 that plank_slot gives for a missing plank, so its result can be passed on
// unchecked.
bool valid_inventory_slot(int32_t slot) { return slot >= 0 && slot < int32_t(inventory.size()); }

std::string item_name_in_slot(int32_t slot) {
  if (!valid_inventory_slot(slot) || !inventory[size_t(slot)].used) return "";
  return readitemname(inventory[size_t(slot)].id);
}

// The inventory slot a plank stands for (its extra value 0), or -1.
int32_t plank_slot(Slice* plank) { return plank ? get_slice_extra(plank, 0) : -1; }

}  // namespace

// Like the other handlers, this leaves replacement alone for a code it does not know, which keeps
// the general answer already in it.
void expand_prompt_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                void*, void*) {
  if (arg1 && upper(code) == "PROMPT") replacement = *static_cast<const std::string*>(arg1);
}

// Here the stat comes from arg2, so the code is a bare field such as CUR or MAX, without the stat
// prefix that the status screen's codes carry.
void expand_status_stat_insert_codes(const std::string& code, std::string& replacement,
                                     void* arg1, void* arg2, void*) {
  const HeroState* hero = hero_in_slot(arg1);
  if (!hero || !arg2) return;
  const int32_t stat = *static_cast<int32_t*>(arg2);
  if (stat < 0 || stat >= kHeroStats) return;
  std::string value;
  if (stat_field(*hero, stat, upper(code), value)) replacement = value;
}

void expand_status_screen_insert_codes(const std::string& code, std::string& replacement,
                                       void* arg1, void*, void*) {
  const HeroState* hero = hero_in_slot(arg1);
  if (!hero) return;
  // Reading through arg1 is sound here because hero_in_slot returns null for a null argument.
  const int32_t slot = *static_cast<int32_t*>(arg1);
  const std::string c = upper(code);
  // These fixed codes are matched whole, before the stat prefixes are tried further down. EXPNEED
  // widens to 64 bits before subtracting, so extreme values cannot overflow; 500 for the next
  // level with 320 gained gives 180.
  if (c == "HERONAME") replacement = hero->name;
  else if (c == "LEVLABEL") replacement = readglobalstring(43, "Level", 10);
  else if (c == "LEV") replacement = std::to_string(hero->lev);
  else if (c == "EXPLABEL") replacement = readglobalstring(33, "Experience", 10);
  else if (c == "EXPCUR") replacement = std::to_string(hero->exp_cur);
  else if (c == "EXPNEXT") replacement = std::to_string(hero->exp_next);
  else if (c == "EXPNEED") replacement = std::to_string(int64_t{hero->exp_next} - hero->exp_cur);
  else if (c == "FORNEXT") replacement = readglobalstring(47, "for next", 10);
  else if (c == "LEVMPLABEL") replacement = readglobalstring(160, "Level MP", 20);
  else if (c == "ELEMENTS") replacement = hero_elemental_effects_text(slot);
  else if (c == "MONEY") replacement = price_string(gold);
  else if (c.size() > 3 && c.compare(0, 3, "LMP") == 0) {
    // The branch condition guarantees at least one character after LMP, and the test below allows
    // at most two digits, so stoi cannot throw. LMP3 reads levelmp[2], while LMP0, LMP9 and LMP12
    // are out of range and keep the general answer.
    const std::string digits = c.substr(3);
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2) {
      const int level = std::stoi(digits);
      if (level >= 1 && level <= 8) replacement = std::to_string(hero->levelmp[size_t(level - 1)]);
    }
  } else {
    // A stat code is the stat's code name followed by a field: if a stat's code name were ATK,
    // ATKCUR would leave the field CUR.
    for (int stat = 0; stat < kHeroStats; ++stat) {
      const std::string prefix = StatCodeName(stat);
      if (c.size() <= prefix.size() || c.compare(0, prefix.size(), prefix) != 0) continue;
      std::string value;
      // A matching prefix alone is not enough. When the rest is no known field the search goes on,
      // so a code name that begins another one cannot claim the longer one's codes.
      if (!stat_field(*hero, stat, c.substr(prefix.size()), value)) continue;
      // A hidden stat has no codes: the placeholder shows.
      if (hero_id_stat_hidden(hero->id, stat)) return;
      replacement = value;
      return;
    }
  }
}

void expand_item_plank_insert_codes(const std::string& code, std::string& replacement,
                                    void* arg1, void*, void*) {
  if (!arg1) return;
  const int32_t slot = *static_cast<int32_t*>(arg1);
  const std::string c = upper(code);
  // An empty or impossible slot gives blank text instead of leaving the placeholder on the plank.
  const bool used = valid_inventory_slot(slot) && inventory[size_t(slot)].used;
  if (c == "ITEM") replacement = item_name_in_slot(slot);
  else if (c == "NUM") replacement = used ? inventory_item_caption(inventory[size_t(slot)]) : "";
}

void expand_item_screen_insert_codes(const std::string& code, std::string& replacement,
                                     void* arg1, void* arg2, void*) {
  // Either plank may be null; plank_slot turns that into -1, which yields an empty item name.
  Slice* cursor = static_cast<Slice*>(arg1);
  Slice* held = static_cast<Slice*>(arg2);
  const std::string c = upper(code);
  if (c == "EXIT") replacement = readglobalstring(35, "DONE", 10);
  else if (c == "SORT") replacement = readglobalstring(36, "AUTOSORT", 10);
  else if (c == "TRASH") replacement = readglobalstring(37, "TRASH", 10);
  else if (c == "ITEM") replacement = item_name_in_slot(plank_slot(cursor));
  else if (c == "DESC") {
    // Cleared first, so each early return below shows a blank description and not the code itself.
    replacement.clear();
    const int32_t slot = plank_slot(cursor);
    // The name doubles as the test for an occupied slot, so an item with an empty name gets no
    // description.
    if (!item_name_in_slot(slot).empty()) {
      ItemDef item;
      loaditemdata(item, inventory[size_t(slot)].id);
      replacement = item.info;
      return;
    }
    // With no item under the cursor, only the trash button has a text, and only while an item is
    // held: it tells what dropping the held item there would do.
    if (!cursor || cursor->Lookup != SL_ITEM_TRASHBUTTON) return;
    const int32_t held_slot = plank_slot(held);
    if (!held || item_name_in_slot(held_slot).empty()) return;
    const InventorySlot& s = inventory[size_t(held_slot)];
    // Trailing spaces are trimmed after joining because an exclamation mark may follow directly.
    // With the default words and a held Potion without a caption, the result is "Discard Potion",
    // or "Cannot Discard Potion!" for an item that may not be dropped.
    std::string text = readitemname(s.id) + inventory_item_caption(s);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    ItemDef item;
    loaditemdata(item, s.id);
    const std::string discard = readglobalstring(41, "Discard", 10);
    if (item.cannot_be_sold_or_dropped)
      replacement = readglobalstring(42, "Cannot", 10) + " " + discard + " " + text + "!";
    else
      replacement = discard + " " + text;
  }
}
