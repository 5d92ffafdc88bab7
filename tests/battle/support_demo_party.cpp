/*
 * Opens the demo game for a fixture and sets up a battle that the test itself then advances. SetUp
 * prepares the game and party but no battle; a test calls start for that, and then feeds input one
 * tick at a time through input_tick and the mouse helpers. Those write straight into the global
 * input records, so a state lasts until the next call replaces it. TearDown clears the battle
 * globals and input again, because they are shared by all tests in the process.
 */
#include "battle/support_demo_party.h"

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "battle/attack_queue.h"
#include "battle/battle_item_list.h"
#include "core/debuglog.h"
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
#include "slices/slice.h"
#include "storage/folders.h"
#include "support/backends_state_hooks.h"
#include "support/game_state_hooks.h"
#include "support/open_game_data.h"

namespace battle_test {

void DemoParty::SetUp() {
  ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
  log_dir = dir.path() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(dir.at("demo.rpgdir"));
  copy_battle_data_to_tmp();
  reset_game_state_records();
  clean_inventory(inventory);
  load_spec_tag_caches();
  setup_game_slices();
  recreate_map_slices(0);
  addhero(0, 0, -1, -1, 0);
  addhero(1, 1, -1, -1, 0);
  reseed_random(3);
  hooks.headless = true;
  battle_hooks = &hooks;
  input_reset();
}

void DemoParty::TearDown() {
  // A test that never called start has no battle and so no slice tree to delete.
  if (bat && bat->root) DeleteSlice(&bat->root, 0);
  current_battle = nullptr;
  battle_hooks = nullptr;
  input_reset();
  palette16_empty_cache();
  free_fibre_group();
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

// The records are created fresh, and the global pointer and the empty attack queue are in place
// before the setup functions run. The item menu is built last, from the finished battle state.
void DemoParty::start(int formation) {
  bat = std::make_unique<BattleState>();
  bslot = std::make_unique<BattleSlots>();
  herodefs = std::make_unique<BattleHeroDefs>();
  current_battle = bat.get();
  clear_attack_queue();
  setup_battle_state(*bat, *bslot);
  battle_setup(formation, *bat, *bslot, *herodefs, form);
  bat->herodefs = herodefs.get();
  create_battle_item_menu(*bat);
}

// The log lands in this folder because SetUp points log_dir at it. The file is read anew on each
// call, so lines written since the last call are seen.
std::string DemoParty::log_text() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
bool DemoParty::logged(const std::string& part) const { return log_text().find(part) != std::string::npos; }

void input_reset() {
  reset_input_state();
  reset_mouse_state();
  // Players are numbered from 1 in default_keybinds, but their bindings are stored from index 0.
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
  for (auto& k : real_input.kb.keys) k = 0;
  real_input.kb.inputtext.clear();
  MouseInfo& m = test_mouse();
  m.active = -1;
}

void input_tick(std::initializer_list<int> pressed) {
  // Clearing first makes each call describe the whole tick: a key left out of the list is up, even
  // if the previous call pressed it.
  for (auto& k : real_input.kb.keys) k = 0;
  for (int sc : pressed) real_input.kb.keys[sc] = 7;
}

// Returns the live record, not a copy, so writing through the reference changes what the game
// reads.
MouseInfo& test_mouse() { return *readmousestate(); }

void mouse_at(int x, int y) {
  MouseInfo& m = test_mouse();
  m.x = x;
  m.y = y;
  m.clicks = m.buttons = m.release = m.dragging = m.drag_dist = 0;
  m.wheel_clicks = 0;
}

void mouse_click(int button, int x, int y) {
  // Must come first, as mouse_at zeroes the release field that is set below.
  mouse_at(x, y);
  MouseInfo& m = test_mouse();
  m.release = button;
  // The press point equals the release point and the drag distance is 0, so this counts as a click
  // and not as a drag.
  m.clickstart_x = x;
  m.clickstart_y = y;
}

}  // namespace battle_test
