// Reading the old binary save file: whole slots into the game state, and
// script globals alone.
#include "savegame/old_save.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "core/xypair.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/hero_defs.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_game.h"
#include "gamedata/vehicles.h"
#include "savegame/save_slots.h"
#include "storage/folders.h"

namespace {

// Turns one slot of the old file into live game state. A slot is two records: old_loadgame checks
// the version word of the first, then copies both into the globals from fixed word offsets. Order
// matters: the map comes first because its offset shifts hero and NPC positions, heroes are added
// before their saved values are written over them, and base stats come last because they are
// derived from maxima and equipment. old_load_globals_only takes the same script globals from the
// second record without touching anything else.
constexpr int kOptionDontSaveTriggers = 18;
constexpr int kGenMaxShop = 97;
constexpr int kGenElements = 89;
constexpr int kGenVersion = 95;

// An index outside gen yields a shared scratch word that is zeroed on each such access, so a read
// gives 0 and a write is lost.
int32_t& gen_word(int i) {
  static int32_t dummy = 0;
  if (i < 0 || size_t(i) >= gen.size()) return dummy = 0;
  return gen[size_t(i)];
}

// Parses a decimal number kept as text: leading spaces are skipped, one sign is accepted, and
// parsing stops at the first other character. A blank field gives 0.
int32_t old_number(const std::vector<int32_t>& rec, int at, int length) {
  const std::string text = old_text(rec, at, length);
  int64_t value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping after each digit keeps the 64-bit value from overflowing on long fields;
    // "99999999999" ends as 2147483647.
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  }
  return int32_t(negative ? -value : value);
}

// Record words arrive sign-extended, so -1 must become 65535 before it is shifted or combined with
// another half.
uint32_t unsigned_word(int32_t w) { return uint32_t(w) & 0xFFFF; }

// The layout has 100 shops of 50 words, filling words 0 to 4999 of the second record, hence the
// 99. The result is -1 when no stock is held, which makes the caller's loop run zero times.
int last_old_shop() {
  return int(std::min<int64_t>({int64_t(gen_word(kGenMaxShop)), 99, int64_t(gam.shop_stock.size()) - 1}));
}

// The fields are seven parallel arrays of 300 words, not one block per NPC: with at = 535, NPC 5
// has its x in word 540, its y in 840 and its id in 1140. The offset is in map squares of 20
// pixels.
void read_old_npc_instances(const std::vector<int32_t>& a, int at, XYPair off) {
  const int count = kMaxNPCInstances;   // as many as the table holds, at most 300
  for (NPCInst& inst : npc) clear_npc_inst(inst);
  for (int i = 0; i < count && i < 300; ++i) {
    NPCInst& n = npc[size_t(i)];
    n.x = a[size_t(at + i)] + 20 * off.x;
    n.y = a[size_t(at + 300 + i)] + 20 * off.y;
    n.id = a[size_t(at + 600 + i)];
    n.dir = a[size_t(at + 900 + i)];
    n.frame = a[size_t(at + 1200 + i)];
    n.xgo = a[size_t(at + 1500 + i)];
    n.ygo = a[size_t(at + 1800 + i)];
  }
}

// Each word packs a slot: the low byte is the item number plus one, the high byte the count.
// 0x0503 is 5 of item 2; a low byte of 0 is an empty slot whatever the count says.
void read_old_inventory_8bit(const std::vector<int32_t>& a, int at, int last) {
  for (int i = 0; i <= 197 && i <= last; ++i) {
    const uint32_t w = unsigned_word(a[size_t(at + i)]);
    InventorySlot& s = inventory[size_t(i)];
    const int item_plus_one = int(w & 0xFF);
    s.used = item_plus_one >= 1 ? -1 : 0;
    s.id = item_plus_one - 1;
    s.num = int(w >> 8);
    if (!s.used) s.id = s.num = 0;
  }
}

// Each slot takes two words, item then count, and the pair at the start of the block belongs to
// slot `first`. A count of 0 or less marks the slot unused.
void read_old_inventory_16bit(const std::vector<int32_t>& rec, int at, int first, int last_slot,
                              int last) {
  for (int i = first; i <= last_slot && i <= last; ++i) {
    InventorySlot& s = inventory[size_t(i)];
    s.id = rec[size_t(at + 2 * (i - first))];
    const int32_t count = rec[size_t(at + 2 * (i - first) + 1)];
    s.used = count > 0 ? -1 : 0;
    s.num = count > 0 ? count : 0;
  }
}

// The old layout has no base stats, so they are worked back from the maxima: a maximum of 50 with
// an equipment bonus of 8 gives a base of 42. Equipment and maxima must already be loaded.
void compute_hero_base_stats(int slot) {
  std::array<int32_t, 12> bonus{};
  hero_total_equip_bonuses(slot, bonus);
  HeroState& h = gam.hero[size_t(slot)];
  for (size_t i = 0; i < 12; ++i) h.base[i] = h.max[i] - bonus[i];
}

// The vehicle id is not in the old layout; the loading sequence takes it
// from the vehicle's NPC once the map is prepared. The definition's words
// the layout keeps stand in for the vehicle lump's record.
void read_old_vehicle_state(const std::vector<int32_t>& b, int at) {
  vstate.active = b[size_t(at)] != 0 ? -1 : 0;
  vstate.npc = b[size_t(at + 5)];
  vstate.id = -1;
  const int32_t flags = b[size_t(at + 6)];
  // The array order is the bit order of the flags word, so 5 sets mounting (bit 0) and falling
  // (bit 2) and clears the others.
  int32_t* const steps[] = {&vstate.mounting, &vstate.rising, &vstate.falling,
                            &vstate.init_dismount, &vstate.trigger_cleanup, &vstate.ahead};
  for (int i = 0; i < 6; ++i) *steps[i] = (flags >> i) & 1 ? -1 : 0;
  vstate.old_speed = b[size_t(at + 7)];
  // Words the save does not carry stay 0 in the rebuilt record. Words 11 to 21 have the same index
  // in the saved block as in the record.
  std::array<int32_t, vehicle_record_words> words{};
  words[8] = b[size_t(at + 8)];
  words[9] = b[size_t(at + 9)] & 0x1FF;
  for (int w = 11; w <= 21; ++w) words[size_t(w)] = b[size_t(at + w)];
  vehicle_from_words(words, vstate.dat);
  vstate.elevation = vstate.dat.elevation;
  vstate.speed = vstate.dat.speed;
}

}  // namespace

std::vector<int32_t> read_old_record(const std::string& file, int record) {
  std::vector<int32_t> words;
  if (record < 0 || !fileisreadable(file)) return words;
  std::ifstream in(file, std::ios::binary);
  if (!in) return words;
  // Sized before the seek, so from here on every return holds all 15000 words. Callers index by
  // fixed offsets and check only for an empty vector.
  words.assign(kOldRecordWords, 0);
  in.seekg(std::streamoff(record) * kOldRecordWords * 2);
  if (!in) return words;
  std::vector<unsigned char> bytes(size_t(kOldRecordWords) * 2, 0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  const size_t got = size_t(std::max<std::streamsize>(in.gcount(), 0));
  // Words are little-endian and signed: bytes FF FF become -1. An odd byte at the end of a short
  // read is dropped.
  for (size_t i = 0; i + 1 < got; i += 2)
    words[i / 2] = int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
  return words;
}

int old_slot_version(int slot) {
  if (slot < 0 || old_savefile.empty() || !fileisreadable(old_savefile)) return 0;
  std::ifstream in(old_savefile, std::ios::binary);
  in.seekg(std::streamoff(slot) * kOldSlotBytes);
  unsigned char b[2] = {0, 0};
  // A failed open or seek also makes this read fail, so those cases give 0 too.
  if (!in.read(reinterpret_cast<char*>(b), 2)) return 0;
  return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

void clear_old_slot_version(int slot) {
  if (slot < 0 || old_savefile.empty() || !fileisreadable(old_savefile)) return;
  // Opening for both input and output keeps the other slots; output alone would truncate the file.
  std::fstream f(old_savefile, std::ios::binary | std::ios::in | std::ios::out);
  if (!f) return;
  f.seekg(0, std::ios::end);
  const std::streamoff length = f.tellg();
  // Writing beyond the end would lengthen the file. Slot 3 starts at byte 180000, so a file of
  // that length or shorter is left alone.
  if (std::streamoff(slot) * kOldSlotBytes >= length) return;
  f.seekp(std::streamoff(slot) * kOldSlotBytes);
  const char zero[2] = {0, 0};
  f.write(zero, 2);
}

// An unreadable file and a negative slot both give an empty record and so count as an empty slot.
// Only versions 2 and 3 are accepted.
std::string old_slot_loadable(int slot) {
  const std::vector<int32_t> a = read_old_record(old_savefile, slot * 2);
  const int32_t version = a.empty() ? 0 : a[0];
  if (version == 0) return "Save slot is empty";
  if (version < 2 || version > 3)
    return "Unsupported or corrupt (SAV version " + std::to_string(version) + ")";
  return "";
}

std::string old_loadgame(int slot) {
  const std::string check = old_slot_loadable(slot);
  if (!check.empty()) return check;
  const std::vector<int32_t> a = read_old_record(old_savefile, slot * 2);
  const std::vector<int32_t> b = read_old_record(old_savefile, slot * 2 + 1);
  debugline("loading from slot " + std::to_string(slot) + " of old " + old_savefile);
  int32_t map = a[1];
  // A map number outside 0 to gen word 0 does not stop the load; the player is warned and
  // continues on map 0.
  if (map > gen_word(0) || map < 0) {
    warn_and_wait("This save file is corrupt: it is saved on nonexistent map " + std::to_string(map));
    map = 0;
  }
  gam.map = map;
  const XYPair off = load_map_gmap(map);
  herox(0) = a[2] + 20 * off.x;
  heroy(0) = a[3] + 20 * off.y;
  herodir(0) = a[4];
  random_battle_countdown = a[5];
  camera_x = a[7];
  camera_y = a[8];
  gold = old_number(a, 9, 25);
  // gen word i is kept at word 34 + i, so gen 44 comes from word 78. Only the ranges taken below
  // are restored; the rest of gen keeps its present values.
  auto take_gen = [&](int i) { gen_word(i) = a[size_t(34 + i)]; };
  for (int i = 44; i <= 54; ++i) take_gen(i);
  take_gen(58);
  for (int i = 60; i <= 76; ++i) take_gen(i);
  take_gen(85);
  if (!preference_bit(kOptionDontSaveTriggers)) {
    take_gen(42);
    take_gen(57);
  }
  read_old_npc_instances(a, 535, off);
  // The 2032 bits fill words 2636 to 2762. The first 1000 are tags and the rest one-time bits: bit
  // 1005 is bit 13 of word 2698 and becomes one-time bit 5.
  for (int bit = 0; bit < 2032; ++bit) {
    const int on = (unsigned_word(a[size_t(2636 + bit / 16)]) >> (bit % 16)) & 1;
    if (bit < 1000) set_tag(bit, on);
    else set_tag_in_bits(onetime_bits, bit - 1000, on);
  }
  // Hero numbers are stored plus one, so 0 is an empty party slot. All heroes are added before the
  // next loop, which then overwrites their stats, spells and names with the saved ones.
  for (int h = 0; h < kPartySlots; ++h)
    if (a[size_t(2763 + h)] >= 1) addhero(a[size_t(2763 + h)] - 1, h, -1, 0, -1);
  for (int h = 0; h < kPartySlots; ++h) {
    HeroState& hs = gam.hero[size_t(h)];
    // Each hero has 28 words: current stats from 0, level at 12, maxima from 14, level gain at 26.
    const int st = 3305 + 28 * h;
    for (int i = 0; i < 12; ++i) {
      hs.cur[size_t(i)] = a[size_t(st + i)];
      hs.max[size_t(i)] = a[size_t(st + 14 + i)];
    }
    hs.lev = a[size_t(st + 12)];
    hs.lev_gain = a[size_t(st + 26)];
    for (int l = 0; l < 4; ++l)
      for (int j = 0; j < 24; ++j) hs.spells[size_t(l)][size_t(j)] = a[size_t(4699 + 100 * h + 25 * l + j)];
    for (int i = 0; i < 8; ++i) hs.levelmp[size_t(i)] = a[size_t(8799 + 8 * h + i)];
    hs.exp_cur = old_number(a, 9127 + 52 * h, 26);
    hs.exp_next = old_number(a, 9127 + 52 * h + 26, 26);
    hs.name = old_text(a, 11259 + 17 * h, 17);
  }
  const int last_slot = std::min(last_inv_slot(), int(inventory.size()) - 1);
  // Form 0 is the packed inventory, wholly in the first record. Form 1 is the wide one, with slots
  // 0 to 99 here and 100 to 599 in the second record. Any other value loads no items.
  const int32_t form = a[11956];
  if (form == 0) read_old_inventory_8bit(a, 11959, last_slot);
  for (int h = 0; h < kPartySlots; ++h)
    for (int i = 0; i < 5; ++i) gam.hero[size_t(h)].equip[size_t(i)] = a[size_t(14595 + 5 * h + i)] - 1;
  if (form == 1) read_old_inventory_16bit(a, 14800, 0, 99, last_slot);

  for (int shop = 0; shop <= last_old_shop(); ++shop) {
    auto& stock = gam.shop_stock[size_t(shop)];
    if (stock.size() < 50) stock.resize(50, 0);
    for (int e = 0; e < 50; ++e) stock[size_t(e)] = b[size_t(50 * shop + e)];
  }
  for (int h = 0; h < kPartySlots; ++h)
    gam.hero[size_t(h)].locked = (unsigned_word(b[size_t(5000 + h / 16)]) >> (h % 16)) & 1 ? -1 : 0;
  for (int r = 1; r <= 3; ++r) {
    herox(r) = b[size_t(5004 + 3 * (r - 1))] + 20 * off.x;
    heroy(r) = b[size_t(5005 + 3 * (r - 1))] + 20 * off.y;
    herodir(r) = b[size_t(5006 + 3 * (r - 1))];
  }
  // Sets the low halves of globals 0 to 1024; the high halves lie apart and are merged in further
  // down. This loop must run first because it assigns the whole value. Low 1 and high 2 make
  // 131073.
  for (int g = 0; g <= 1024; ++g) global_variables[size_t(g)] = int32_t(unsigned_word(b[size_t(5013 + g)]));
  read_old_vehicle_state(b, 6038);
  // The marker 4444 says that the picture and weapon words are present. Without it they are taken
  // from the hero definitions below.
  const bool picpal = b[6060] == 4444;
  if (picpal) {
    for (int h = 0; h < kPartySlots; ++h) {
      HeroState& hs = gam.hero[size_t(h)];
      const int at = 6061 + 6 * h;
      hs.battle_pic = b[size_t(at)];
      hs.battle_pal = b[size_t(at + 1)];
      hs.def_wep = b[size_t(at + 2)];
      hs.pic = b[size_t(at + 3)];
      hs.pal = b[size_t(at + 4)];
    }
  }
  for (int g = 0; g <= 1024; ++g)
    global_variables[size_t(g)] =
        int32_t(uint32_t(global_variables[size_t(g)]) | (unsigned_word(b[size_t(6513 + g)]) << 16));
  // From global 1025 on, the low and high words are adjacent: global 1026 is in words 7540 and
  // 7541. Global 4095 ends at 13679, just before the wide inventory.
  for (int g = 1025; g <= 4095; ++g) {
    const int at = 7538 + 2 * (g - 1025);
    global_variables[size_t(g)] =
        int32_t(unsigned_word(b[size_t(at)]) | (unsigned_word(b[size_t(at + 1)]) << 16));
  }
  if (form == 1) read_old_inventory_16bit(b, 13680, 100, 599, last_slot);
  for (int i = 0; i < int(inventory.size()); ++i) update_inventory_caption(i);
  if (a[0] == 2) gen_word(kGenVersion) = 3;
  const int elements = std::clamp(gen_word(kGenElements), 0, 64);
  for (int h = 0; h < kPartySlots; ++h) {
    HeroState& hs = gam.hero[size_t(h)];
    if (hs.id < 0) continue;
    HeroDef def;
    loadherodata(def, hs.id);
    if (!picpal) {
      hs.battle_pic = def.battle_pic;
      hs.battle_pal = def.battle_pal;
      hs.pic = def.walk_pic;
      hs.pal = def.walk_pal;
      hs.def_wep = def.default_weapon + 1;
    }
    // Elementals and hand positions are taken from the hero definition, not from the save. Empty
    // party slots were skipped above.
    for (int e = 0; e < elements; ++e) hs.elementals[size_t(e)] = def.elementals[size_t(e)];
    hs.hand_pos = {def.hand_a, def.hand_b};
    hs.hand_pos_overridden = -1;
  }
  for (int h = 0; h < kPartySlots; ++h) compute_hero_base_stats(h);
  return "";
}

// The range is trimmed to 0 to 4095, all that the layout holds, and split at 1025 where the
// storage changes. Global 10 joins words 5023 and 6523. The slot's version is not checked, and an
// unreadable file leaves the globals as they were.
void old_load_globals_only(int slot, int first, int last) {
  last = std::min(last, 4095);
  if (slot < 0 || first > last || !fileisreadable(old_savefile)) return;
  const std::vector<int32_t> b = read_old_record(old_savefile, slot * 2 + 1);
  if (b.empty()) return;
  for (int g = std::max(first, 0); g <= std::min(last, 1024); ++g)
    global_variables[size_t(g)] =
        int32_t(unsigned_word(b[size_t(5013 + g)]) | (unsigned_word(b[size_t(6513 + g)]) << 16));
  for (int g = std::max(first, 1025); g <= last; ++g) {
    const int at = 7538 + 2 * (g - 1025);
    global_variables[size_t(g)] =
        int32_t(unsigned_word(b[size_t(at)]) | (unsigned_word(b[size_t(at + 1)]) << 16));
  }
}

// A 0 does not end the text, it is merely skipped: the words 65, 0, 66 give "AB".
std::string old_text(const std::vector<int32_t>& rec, int at, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int32_t w = rec[size_t(at + i)];
    if (w >= 1 && w <= 255) text += char(w);
  }
  return text;
}
