// The demo game opened in this process with Ann (slot 0) and Bo (slot 1),
// and a battle against one of its formations set up but not run, so that a
// test can drive the menus, lists and auto-battle tick by tick. Keys and the
// mouse of one tick are set directly.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "core/needs_backends.h"
#include "fixtures/lumps.h"
#include "gamedata/formation_records.h"

namespace battle_test {

class DemoParty : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets up the battle records against formation (slices, slots, menus).
  void start(int formation = 0);
  // The debug log so far contains part.
  bool logged(const std::string& part) const;
  std::string log_text() const;

  fixtures::TempDir dir{"qnd_battle_party"};
  BattleHooks hooks;
  std::unique_ptr<BattleState> bat;
  std::unique_ptr<BattleSlots> bslot;
  std::unique_ptr<BattleHeroDefs> herodefs;
  Formation form;
};

// Default bindings, no keys, the mouse reset (inside the window, no
// buttons).
void input_reset();
// This tick: the listed scancodes newly pressed, everything else up.
void input_tick(std::initializer_list<int> pressed);
MouseInfo& test_mouse();
// A left (1) or right (2) click at (x, y) released this tick.
void mouse_click(int button, int x, int y);
// The mouse at (x, y), no buttons.
void mouse_at(int x, int y);

}  // namespace battle_test

namespace battle_test {
// The game's "/mouse/mouse_battles" setting (support_demo_scene).
void set_mouse_battles(bool on);
// Scancodes.
constexpr int kEsc = 1, kEnter = 28, kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
              kPageUp = 73, kPageDown = 81;
}  // namespace battle_test
