// Battle menus built in code: a hero's menu definition, attack lists and the
// defaults of a battle-menu entry node.
#include "menus/battle_menudefs.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <string>

#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "gamedata/attack_records.h"
#include "gamedata/needs_menus.h"
#include "storage/reload.h"

namespace {

// A word past the end of gen reads as 0, so a short table gives small limits and sizes here
// instead of an out-of-range read.
int32_t gen_word(size_t word) { return word < gen.size() ? gen[word] : 0; }

}  // namespace

// Only a record from 0 to general data word 80 is loaded and returns early. A negative record, or
// one above that limit after its log line, falls through to the built-in layout below.
void init_battle_menudef(MenuDef& menu, int32_t record) {
  if (record > gen_word(80)) {
    debug("Bad battle menu " + std::to_string(record));
  } else if (record >= 0) {
    load_menu_def(menu_files, menu, record);
    return;
  }
  clear_menudef(menu);
  // Words 194 and 195 are capped at 320 and 200 before halving: 320 gives x = 160 - 8 = 152, and
  // 200 gives y = 5 - 100 = -95.
  menu.offset.x = std::min(gen_word(194), 320) / 2 - 8;
  menu.offset.y = 5 - std::min(gen_word(195), 200) / 2;
  menu.anchor_horiz = 2;
  menu.anchor_vert = 0;
  menu.align_horiz = 1;
  menu.align_vert = 1;
  menu.text_align = 0;
  menu.item_spacing = -2;
  menu.highlight_selection = -1;
  menu.min_chars = 10;
  menu.max_rows = 23;
  menu.border = -5;
}

void append_attack_menu_items(MenuDef& menu, const std::vector<int32_t>& attack_ids) {
  std::set<int32_t> added;
  for (int32_t entry : attack_ids) {
    if (entry <= 0) continue;
    const int32_t id = entry - 1;
    // The first occurrence decides an attack's place in the menu: entries 3, 0, 3, 1 append ids 2
    // and 0.
    if (!added.insert(id).second) continue;
    AttackData attack;
    load_attack_data(attack, id);
    append_menudef_item(menu, attack.name, 5, id);
  }
}

void sort_index_by_key(std::vector<int32_t>& indices, const int32_t* keys, int count,
                       int stride_bytes) {
  if (count <= 0) count = static_cast<int>(indices.size());
  indices.resize(static_cast<size_t>(std::max(count, 0)));
  // Whatever indices held is replaced by 0 to count - 1 before the sort, so keys 5, 2, 5 give 1,
  // 0, 2. With null keys this plain order is the result.
  std::iota(indices.begin(), indices.end(), 0);
  if (!keys || count <= 0) return;
  const auto* base = reinterpret_cast<const unsigned char*>(keys);
  auto key = [&](int32_t i) {
    int32_t k;
    // Copying the bytes lets a key sit at any stride, even one that leaves it unaligned for an
    // int32_t.
    std::memcpy(&k, base + static_cast<ptrdiff_t>(i) * stride_bytes, sizeof k);
    return k;
  };
  std::stable_sort(indices.begin(), indices.end(),
                   [&](int32_t a, int32_t b) { return key(a) < key(b); });
}

void default_battle_menu_node(Reload::Node* node) {
  using namespace Reload;
  if (!node) return;
  if (!GetChildByName(node, "caption")) SetChildString(node, "caption", "");
  for (const char* name :
       {"color", "enable_tag1", "enable_tag2", "hide_disabled", "exclude_auto_battle"})
    if (!GetChildByName(node, name)) SetChildInteger(node, name, 0);
}

// The game-data readers give every entry they make its defaults.
void fill_battle_menu_defaults(Reload::Node* menu) { default_battle_menu_node(menu); }
