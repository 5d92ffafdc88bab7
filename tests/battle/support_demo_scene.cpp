/*
 * Lets a test open a changed demo game and drive single battle steps on it. DemoGame writes the
 * lumps, with extra attacks added, then opens the game and installs the hooks; Scene sets up one
 * battle on top of that. A Scene relies on the global game state, so it has to be created after
 * the DemoGame and destroyed before it. Several Scenes may follow one another within one DemoGame,
 * as each cleans up its battle. Keys and mouse are written directly into the global input records.
 */
#include "battle/support_demo_scene.h"

#include <gtest/gtest.h>

#include "backends/input_state.h"
#include "backends/mouse.h"
#include "battle/attack_queue.h"
#include "core/debuglog.h"
#include "core/intstack.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "fixtures/demo_game.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gfx/palette.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "storage/reload.h"
#include "support/backends_state_hooks.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

namespace battle_test {

namespace {

void set_gen(std::vector<fixtures::Lump>& lumps, int word, int16_t value) {
  std::string& g = fixtures::lump_named(lumps, "demo.gen").data;   // 16-bit words after a 7-byte header
  // The low byte comes first. Word 34, for example, occupies bytes 75 and 76 of the lump.
  g[size_t(7 + 2 * word)] = char(value & 0xFF);
  g[size_t(8 + 2 * word)] = char((value >> 8) & 0xFF);
}

}  // namespace

DemoGame::DemoGame(const std::vector<fixtures::AttackSpec>& extra_attacks) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  std::string& dt6 = fixtures::lump_named(lumps, "demo.dt6").data;
  // Attack records here are 80 bytes each, so the size gives the number of attacks present. Ids
  // start at 0, so that number is also the id of the first one added.
  first_extra = int(dt6.size() / 80);
  if (!extra_attacks.empty()) {
    std::vector<std::vector<int16_t>> records;
    for (const fixtures::AttackSpec& a : extra_attacks) records.push_back(fixtures::attack_record(a));
    // An attack is split over two lumps. Both have to grow by the same records in the same order,
    // or the ids would no longer match between them.
    dt6 += fixtures::attack_dt6_bytes(records);
    fixtures::lump_named(lumps, "attack.bin").data += fixtures::attack_bin_bytes(records);
    // Word 34 holds the last attack id, not the count. With 10 attacks present and 2 added it
    // becomes 10 + 2 - 1 = 11.
    set_gen(lumps, 34, int16_t(first_extra + int(records.size()) - 1));
  }
  const std::string folder = dir_.at("demo.rpgdir");
  // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  EXPECT_TRUE(fixtures::write_rpgdir(folder, lumps));
  log_dir = dir_.path() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(folder);
  copy_battle_data_to_tmp();
  reset_game_state_records();
  clean_inventory(inventory);
  load_spec_tag_caches();
  setup_game_slices();
  recreate_map_slices(0);
  addhero(0, 0, -1, -1, 0);
  addhero(1, 1, -1, -1, 0);
  reseed_random(3);
  reset_input_state();
  for (int p = 1; p <= 4; ++p) default_keybinds(real_input.keybinds[p - 1], p);
  reset_mouse_state();
  hooks.headless = true;
  battle_hooks = &hooks;
}

DemoGame::~DemoGame() {
  battle_hooks = nullptr;
  reset_input_state();
  reset_mouse_state();
  palette16_empty_cache();
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

Scene::Scene(int formation) {
  current_battle = &bat;
  clear_attack_queue();
  setup_battle_state(bat, bslot);
  battle_setup(formation, bat, bslot, herodefs, form);
}

Scene::~Scene() {
  while (stackpos() > battle_stack_base) popstack();
  // By now the loop above has dropped any animation ops the test left on the stack, down to the
  // battle's base and no further. The cleanup needs the records, so the global pointer is cleared
  // only afterwards.
  battle_exit_cleanup(bat, bslot, form, false);
  current_battle = nullptr;
}

void press_keys(const std::vector<int>& scancodes) {
  // Every key is released first, so only the listed ones count as pressed in this tick.
  for (int32_t& k : real_input.kb.keys) k = 0;
  for (int sc : scancodes) real_input.kb.keys[size_t(sc)] = kKeyHeld | kKeyPressed | kKeyNewPress;
}

void set_mouse_battles(bool on) {
  Reload::SetContentInteger(Reload::Ext::NodeByPath(get_general_reld(), "/mouse/mouse_battles", true), on ? 1 : 0);
}

// Sets these six fields and no others. The click count, click start and wheel keep their values
// from the reset in DemoGame or from an earlier step.
void set_mouse(int x, int y, int buttons, int release, int dragging, int drag_dist) {
  MouseInfo* m = readmousestate();
  m->x = x;
  m->y = y;
  m->buttons = buttons;
  m->release = release;
  m->dragging = dragging;
  m->drag_dist = drag_dist;
}

fixtures::AttackSpec plain_attack(const std::string& name, std::vector<std::pair<int, int16_t>> words,
                                  std::vector<int> bits1) {
  std::vector<std::pair<int, int16_t>> w = {{3, 0}, {4, 0}, {5, 0}, {6, 3}, {7, 0}, {17, 1}, {337, 0}};
  w.insert(w.end(), words.begin(), words.end());
  // bits1 is passed by value, so the added bit does not reach the caller's list.
  bits1.push_back(61);
  return fixtures::AttackSpec{name, w, bits1, {}};
}

}  // namespace battle_test
