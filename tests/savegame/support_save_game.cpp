/*
 * Builds a small game on disk and in the engine's global state, and turns that state into save
 * documents and back. SetUp writes the lumps first, then opens the folder as the running game and
 * puts the shared state at known values; TearDown takes the game down again. fill_game puts its
 * values on top of a finished SetUp, save_document captures them, and load_reports reads a
 * document back into the same state. What the readers report travels through the debug log: mark
 * notes its length, and the text past that point is what came afterwards.
 */
#include "support_save_game.h"

#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "gamedata/vehicles.h"
#include "fixtures/battle_lumps.h"
#include "fixtures/game_data.h"
#include "fixtures/records.h"
#include "savegame/save_document.h"
#include "savegame/save_slots.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "slices/slice.h"
#include "support/game_state_hooks.h"

namespace {

std::vector<int16_t> game_gen() {
  std::vector<int16_t> w(500, 0);
  w[0] = 40;    // highest map
  w[89] = 3;    // elements
  w[97] = 3;    // highest shop
  w[87] = 99;   // level cap
  w[191] = 99;  // highest level
  w[63] = 9999; // damage cap
  w[96] = 10;   // starting gold
  return w;
}

}  // namespace

// The lumps have to be in the folder before GameInFolder is made from it. The globals are set
// after that, so their starting values are the ones given here whatever opening the game did to
// them.
void SaveGameTest::SetUp() {
  const std::vector<int16_t> words = game_gen();
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.gen"), fixtures::bsave_bytes(words)));
  std::vector<int16_t> maps;
  for (int m = 0; m <= 40; ++m) {
    std::vector<int16_t> rec(382, 0);
    if (m == 5) rec[20] = 1;
    if (m == 6) rec[20] = 3;
    if (m == 7) rec[20] = 2;
    maps.insert(maps.end(), rec.begin(), rec.end());
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.map"), fixtures::word_bytes(maps)));
  write_shops(49);
  // The record sizes of the current format, so that map records are read whole.
  std::string sizes;
  // Each size takes two bytes, low byte first: a size of 764 would be stored as 252 and 2.
  for (int kind = 0; kind < 15; ++kind) {
    sizes += char(curbinsize(kind) & 0xFF);
    sizes += char((curbinsize(kind) >> 8) & 0xFF);
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("binsize.bin"), sizes));
  game.reset();   // a test may set the game up afresh
  // The reset above matters because the assignment alone would construct the new game while the
  // old one still existed.
  game = std::make_unique<GameInFolder>(dir.path());
  // Sizes remembered from an earlier game must not stand in for the lump just written.
  clear_record_sizes_cache();
  reset_game_state_records();
  // The 500 words of the file are laid over a zeroed gen, which has to be at least that long.
  gen.assign(gen_length, 0);
  std::copy(words.begin(), words.end(), gen.begin());
  // Four shops of 50 entries match game.sho, where the last slot is 49.
  gam.shop_stock.assign(4, std::vector<int32_t>(50, 0));
  gam.shop_stock_sig.assign(4, std::vector<StockSignature>(50));
  vstate = VehicleState{};
  inventory.assign(kInventorySlots, InventorySlot{});
  std::fill(tag_bits.begin(), tag_bits.end(), 0);
  std::fill(onetime_bits.begin(), onetime_bits.end(), 0);
  std::fill(global_variables.begin(), global_variables.end(), 0);
  for (Plotstring& s : plotstrings) s = Plotstring{};
  for (CatEntry& c : cats) c = CatEntry{};
  savedir = dir.path();
  old_savefile = dir.at("game.sav");
  lastsaveslot = 0;
}

// With the default shop of -1 no index matches, so the four records are alike. write_shops(49, 2,
// 10) gives shop 2 the last slot 10 and the others 49.
void SaveGameTest::write_shops(int16_t last_slot, int shop, int16_t shop_last_slot) {
  std::vector<std::vector<int16_t>> shops;
  for (int i = 0; i < 4; ++i) shops.push_back(fixtures::shop_words(i == shop ? shop_last_slot : last_slot));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.sho"), fixtures::record_bytes(20, shops)));
}

// The walkabout slices are reached through the hero slots, so they are deleted before the records
// are reset.
void SaveGameTest::TearDown() {
  for (int slot = 0; slot < kPartySlots; ++slot)
    if (Slice*& container = hero_walkabout_container(slot)) DeleteSlice(&container, 0);
  reset_game_state_records();
  gen.assign(gen_length, 0);
  std::fill(global_variables.begin(), global_variables.end(), 0);
  savedir.clear();
  old_savefile.clear();
  game.reset();
  clear_record_sizes_cache();
}

Reload::Doc* SaveGameTest::save_document() {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  gamestate_to_reload(root);
  return doc;
}

void SaveGameTest::mark() { log_mark = fixtures::read_file_bytes(dir.at("g_debug.txt")).size(); }

// Gives an empty string when nothing was added. The comparison also covers a log that has become
// shorter than the mark, where substr would throw.
std::string SaveGameTest::log_since_mark() {
  const std::string all = fixtures::read_file_bytes(dir.at("g_debug.txt"));
  return log_mark < all.size() ? all.substr(log_mark) : "";
}

// Slot 0 is current only during the read, which puts the label in front of the reports. The mark
// is moved here, so one the test made earlier no longer counts.
std::vector<std::string> SaveGameTest::load_reports(Reload::Node* root) {
  mark();
  current_save_slot = 0;
  gamestate_from_reload(root);
  current_save_slot = -1;
  std::vector<std::string> reports;
  const std::string text = log_since_mark();
  const std::string label = "Save slot 0: ";
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const size_t start = at + label.size();
    // On a last line without a newline, find gives npos and the length reaches past the end, so
    // substr takes all that is left.
    std::string line = text.substr(start, text.find('\n', start) - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reports.push_back(line);
  }
  return reports;
}

// Needs the arrays at the sizes SetUp gives them. High indexes are used beside low ones, such as
// tag 999, inventory slot 599 and the last entry of the last shop, so that a save that stops short
// loses something.
void SaveGameTest::fill_game() {
  gam.map = doors_current_map = 5;
  for (int r = 0; r < 4; ++r) {
    herox(r) = 100 + 20 * r;
    heroy(r) = 60;
    herodir(r) = r;
  }
  random_battle_countdown = 33;
  camera_x = 7;
  camera_y = 8;
  gen[45] = 2;
  gen[48] = 4;
  gold = 125;
  gen[51] = 1;
  gen[54] = 59;
  gen[58] = 3;
  gen[87] = 50;   // a script lowered the level cap
  gen[65 + 4] = 77;
  global_variables[7] = 77;
  global_variables[50000] = -5;
  gen[42] = 4;
  gen[57] = 6;
  // Bits 1 and 5, so the word is 34.
  gen[44] = (1 << 1) | (1 << 5);
  gen[50] = 2;
  set_tag(5, 1);
  set_tag(999, 1);
  set_tag_in_bits(onetime_bits, 3, 1);
  set_tag_in_bits(onetime_bits, 15999, 1);
  HeroState& h = gam.hero[2];
  h.id = -1;   // an emptied slot keeps its values
  h.name = "Ann(deleted)";
  h.lev = 5;
  h.cur[0] = 30;
  h.max[0] = 40;
  h.base[0] = 35;
  h.spells[1][3] = 8;
  h.equip[0] = 1;
  h.exp_mult = 0.25;
  h.locked = -1;
  h.battle_pic = 2;
  h.pic = 3;
  inventory[0] = InventorySlot{-1, 0, 3, "", 0};
  inventory[599] = InventorySlot{-1, 2, 99, "", 0};
  gam.shop_stock[1][0] = 4;
  gam.shop_stock_sig[1][0] = StockSignature{0, 2, 3};
  gam.shop_stock[3][49] = -1;
  // Riding vehicle 1 of the game, half way through rising.
  write_vehicle_lump(1, 3);
  // The record is read back from the lump just written, so speed is 3 and elevation 8 in both the
  // definition and the live state. old_speed is 4, so mixing it up with speed would show.
  vstate.id = 1;
  load_vehicle_data(game_lump_prefix + ".veh", vstate.dat, 1);
  vstate.speed = vstate.dat.speed;
  vstate.elevation = vstate.dat.elevation;
  vstate.active = -1;
  vstate.npc = 4;
  vstate.old_speed = 4;
  vstate.rising = -1;
  vstate.ahead = -1;
}

void SaveGameTest::write_vehicle_lump(int vehicle, int speed) {
  // A record is 40 words. For vehicle 1 the file has 80, with the speed at word 48 and the
  // elevation at word 61.
  std::vector<int16_t> words(size_t(40 * (vehicle + 1)), 0);
  words[size_t(40 * vehicle + 8)] = int16_t(speed);
  words[size_t(40 * vehicle + 21)] = 8;   // elevation
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.veh"), fixtures::word_bytes(words)));
}
