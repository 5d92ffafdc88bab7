// The key commands read the named player's keys: with player 1's gamepad
// button and keyboard Esc down (as the input update leaves them), player 2
// sees nothing, player 1 and "every player" (0) see the press. With
// "/mouse/click_keys" on, mouse buttons count as Any Key, Use, Menu and
// Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/mouse.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "fixtures/documents.h"
#include "fixtures/script_assembler.h"
#include "gamedata/general_settings.h"
#include "script/support_scripts.h"
#include "storage/reload.h"
#include "support/backends_state_hooks.h"

using namespace fixtures::qs;

namespace {

constexpr int32_t kGamepadA = 128, kEsc = 1, kCancel = -9, kUse = -6, kAnyKey = -1, kMenu = -7;
// keyval, keyispressed, keypressed, keynewlypressed, keystate.
constexpr int32_t kKeyCommands[] = {30, 235, 676, 677, 747};

// Each key command on key for player, in global 10, 11, ... order; with
// click_keys the game's "/mouse/click_keys" setting is on.
std::vector<int32_t> answers(int32_t key, int32_t player, bool click_keys = false) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  Nodes body;
  for (int32_t i = 0; i < 5; ++i) body.push_back(writeglobal(n(10 + i), cmd(kKeyCommands[i], {n(key), n(player)})));
  s.root = do_(std::move(body));
  set.scripts.push_back(s);
  ScriptEnv env(set);
  close_general_reld();
  if (click_keys) {
    Reload::Doc* doc = fixtures::new_document("general_data");
    Reload::SetContentInteger(Reload::Ext::NodeByPath(Reload::DocumentRoot(doc), "/mouse/click_keys", true), 1);
    EXPECT_TRUE(fixtures::write_document(workingdir + "general.reld", doc));
    Reload::FreeDocument(doc);
  }
  env.run(1);
  close_general_reld();
  return std::vector<int32_t>(global_variables.begin() + 10, global_variables.begin() + 15);
}

void reset_keys() {
  reset_input_state();
  reset_mouse_state();
  for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
}

class ScriptKeyPlayers : public ::testing::Test {
 protected:
  void SetUp() override { reset_keys(); }
  void TearDown() override {
    reset_keys();
    close_general_reld();
  }
};

}  // namespace

TEST_F(ScriptKeyPlayers, OnlyTheNamedPlayersKeysCount) {
  real_input.joys[0].keys[size_t(kGamepadA - 127)] = 7;   // a new press of player 1's A
  real_input.kb.keys[size_t(kEsc)] = 7;
  const std::vector<int32_t> pressed = {3, 1, 1, 1, 7}, none = {0, 0, 0, 0, 0};
  struct Case {
    int32_t key, player;
    std::vector<int32_t> expected;
  };
  for (const Case& c : {Case{kGamepadA, 2, none}, Case{kGamepadA, 1, pressed}, Case{kGamepadA, 0, pressed},
                        Case{kEsc, 2, none}, Case{kEsc, 1, pressed}, Case{kCancel, 2, none},
                        Case{kCancel, 1, pressed}, Case{kGamepadA, 3, none}})
    EXPECT_EQ(answers(c.key, c.player), c.expected) << "key " << c.key << ", player " << c.player;
}

TEST_F(ScriptKeyPlayers, MouseButtonsAreKeysOnlyWhenTheGameSaysSo) {
  MouseInfo& mouse = *readmousestate();
  struct Case {
    int32_t clicks, buttons, key, keystate;
  };
  // A new left click is Use and Any Key (held, pressed, newly pressed); a
  // held right button is Menu and Cancel (held).
  for (const Case& c : {Case{1, 1, kUse, 7}, Case{1, 1, kAnyKey, 7}, Case{1, 1, kCancel, 0},
                        Case{0, 2, kMenu, 1}, Case{0, 2, kCancel, 1}, Case{0, 2, kUse, 0}}) {
    mouse.clicks = c.clicks;
    mouse.buttons = c.buttons;
    EXPECT_EQ(answers(c.key, 0, true)[4], c.keystate) << "key " << c.key;
    EXPECT_EQ(answers(c.key, 0, false)[4], 0) << "setting off, key " << c.key;
  }
}
