// A battle of the demo game set up in this process (nothing drawn), for tests
// that drive single battle steps: the game written from lumps (optionally
// changed first), the party Ann and Bo, the formation set up; keys and the
// mouse are set directly.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "fixtures/battle_records.h"
#include "fixtures/lumps.h"
#include "gamedata/formation_records.h"

namespace battle_test {

// The demo game opened for play (Ann and Bo in the party), with extra attacks
// appended after the demo's own; first_extra is the id of the first of them.
class DemoGame {
 public:
  explicit DemoGame(const std::vector<fixtures::AttackSpec>& extra_attacks = {});
  ~DemoGame();
  DemoGame(const DemoGame&) = delete;
  DemoGame& operator=(const DemoGame&) = delete;
  int first_extra = 0;
  BattleHooks hooks;   // installed, headless

 private:
  fixtures::TempDir dir_{"qnd_demo_scene"};
};

// One battle's records, set up for formation by battle_setup.
struct Scene {
  explicit Scene(int formation);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  BattleState bat;
  BattleSlots bslot;
  BattleHeroDefs herodefs;
  Formation form;
};

// Keyboard scancodes (or control codes) pressed this tick; the others up.
void press_keys(const std::vector<int>& scancodes);
// The general setting that turns the mouse on in battles.
void set_mouse_battles(bool on);
// The mouse this tick: where it is, buttons held, released, dragging and
// the drag distance.
void set_mouse(int x, int y, int buttons = 0, int release = 0, int dragging = 0, int drag_dist = 0);
// An attack of the plain demo kind (never misses, no variance) with these
// record words added.
fixtures::AttackSpec plain_attack(const std::string& name, std::vector<std::pair<int, int16_t>> words,
                                  std::vector<int> bits1 = {});

// Record words of the attack definition used by the tests.
constexpr int wTargetClass = 3, wTargetSetting = 4, wMpCost = 8, wTag = 59, wTagWhen = 60;
constexpr int bitAutoChoose = 54;

}  // namespace battle_test
