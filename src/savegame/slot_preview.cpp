// Slot previews: the party, leader, map and play time of a saved game.
#include "savegame/slot_preview.h"

#include <algorithm>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "gamedata/hero_defs.h"
#include "savegame/old_save.h"
#include "savegame/save_document.h"
#include "savegame/save_report.h"
#include "savegame/save_slots.h"
#include "savegame/slot_text_codes.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

constexpr int kGenSaveSlots = 197;
constexpr int kOptionShortSlotList = 44;

std::string time_part(int n, int one_id, const char* one, int many_id, const char* many) {
  if (n <= 0) return "";
  const std::string unit = n == 1 ? readglobalstring(one_id, one, 10) : readglobalstring(many_id, many, 10);
  return std::to_string(n) + " " + unit + " ";
}

}  // namespace

std::string play_time_text(int days, int hours, int minutes) {
  return time_part(days, 154, "day", 155, "days") + time_part(hours, 156, "hour", 157, "hours") +
         time_part(minutes, 158, "minute", 159, "minutes");
}

namespace {

void preview_from_root(Reload::Node* root, SaveSlotPreview& preview) {
  if (root && Reload::GetChildByName(root, "ver")) {
    preview.used = true;
    Reload::Node* map = Reload::Ext::NodeByPath(root, "/state/current_map");
    if (map) {
      preview.map = save_int(map);
    } else {
      rsav_slot_error("savegame:1474, in new_get_save_slot_preview: Expected node parent:/state/current_map missing");
      preview.map = 0;
    }
    bool leader = false;
    for (int i = 0; i < 4; ++i) {
      Reload::Node* node = Reload::Ext::NodeByPath(root, "/party/slot[" + std::to_string(i) + "]");
      if (!node || !Reload::GetChildByName(node, "id")) continue;
      SaveSlotPreviewHero& hero = preview.party[size_t(i)];
      hero.id_plus_one = save_child_int(node, "id") + 1;
      Reload::Node* battle = Reload::GetChildByName(node, "in_battle");
      hero.battle_pic = save_child_int(battle, "pic");
      hero.battle_pal = save_child_int(battle, "pal");
      if (!leader) {
        leader = true;
        preview.leader_name = Reload::GetString(Reload::GetChildByName(node, "name"));
        preview.leader_level = save_child_int(node, "lev");
      }
    }
    Reload::Node* playtime = Reload::Ext::NodeByPath(root, "/state/playtime");
    preview.play_time = play_time_text(save_child_int(playtime, "days"), save_child_int(playtime, "hours"),
                                       save_child_int(playtime, "minutes"));
  }
}

}  // namespace

void new_get_save_slot_preview(int slot, SaveSlotPreview& preview) {
  preview = SaveSlotPreview{};
  current_save_slot = slot;
  current_save_prefix.clear();
  // The document the menu holds for this slot's opening, when there is one.
  Reload::Node* root = shared_slot_root(slot);
  Reload::Doc* doc = nullptr;
  if (!root) {
    const std::string file = save_slot_file(slot, "");
    doc = fileisreadable(file) ? Reload::loaddocument(file, Reload::optQuietIfMissing) : nullptr;
    root = doc ? Reload::DocumentRoot(doc) : nullptr;
  }
  preview_from_root(root, preview);
  Reload::FreeDocument(doc);
  current_save_slot = -1;
}

void old_get_save_slot_preview(int slot, SaveSlotPreview& preview) {
  preview = SaveSlotPreview{};
  const std::vector<int32_t> a = read_old_record(old_savefile, slot * 2);
  if (a.size() < size_t(kOldRecordWords) || a[0] != 3) return;
  preview.used = true;
  preview.map = a[1];
  preview.play_time = play_time_text(a[85], a[86], a[87]);
  bool leader = false;
  for (int i = 0; i < 4; ++i) {
    const int32_t id1 = a[size_t(2763 + i)];
    preview.party[size_t(i)].id_plus_one = id1;
    if (id1 > 0 && !leader) {
      leader = true;
      preview.leader_name = old_text(a, 11259 + 17 * i, 16);
      preview.leader_level = a[size_t(3305 + 28 * i + 12)];
    }
  }
  const std::vector<int32_t> b = read_old_record(old_savefile, slot * 2 + 1);
  const bool stored = b.size() >= size_t(kOldRecordWords) && b[6060] == 4444;
  for (int i = 0; i < 4; ++i) {
    SaveSlotPreviewHero& hero = preview.party[size_t(i)];
    if (stored) {
      hero.battle_pic = b[size_t(6061 + 6 * i)];
      hero.battle_pal = b[size_t(6062 + 6 * i)];
    } else if (hero.id_plus_one > 0) {
      HeroDef def;
      loadherodata(def, hero.id_plus_one - 1);
      hero.battle_pic = def.battle_pic;
      hero.battle_pal = def.battle_pal;
    }
  }
}

void get_save_slot_preview(int slot, SaveSlotPreview& preview) {
  Reload::Node* shared = shared_slot_root(slot);
  const bool new_used = shared ? Reload::GetChildByName(shared, "ver") != nullptr : new_save_slot_used(slot, "");
  if (new_used) new_get_save_slot_preview(slot, preview);
  else old_get_save_slot_preview(slot, preview);
}

int slot_menu_last_shown(bool loading) {
  int last = (gen.size() > size_t(kGenSaveSlots) ? gen[kGenSaveSlots] : 0) - 1;
  if (last < 0) last = 3;
  if (last >= 1000) {
    debugerror("Can't allow last save slot to be " + std::to_string(last) + ", 999 is the max.");
    last = 999;
  }
  if (preference_bit(kOptionShortSlotList) && last > 3) {
    int last_used = -1;
    for (int s = last; s >= 0; --s)
      if (save_slot_used(s, "")) {
        last_used = s;
        break;
      }
    last = loading ? std::max(3, last_used) : std::min(last, std::max(4, last_used + 1));
  }
  return last;
}
