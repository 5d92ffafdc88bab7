// Formation commands run in this process, where the main loop's part can be
// played by the test: a script that fights a formation waits for the battle
// and takes its outcome, and the backdrop's frames and ticks are kept within
// their ranges in the play copy of the formations. Also who talks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/script_assembler.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "gamedata/formation_records.h"
#include "gamedata/needs_game.h"
#include "menus/textbox.h"
#include "script/fibres.h"
#include "script/support_scripts.h"
#include "support/game_state_hooks.h"

using namespace fixtures::qs;

namespace {

fixtures::ScriptSet main_script(Nodes body) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "main";
  s.root = do_(std::move(body));
  set.scripts.push_back(s);
  return set;
}

// Formations 0..3 in the play copy, three backdrops.
class FormationCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    gen[37] = 3;
    gen[100] = 3;
    clear_main_loop_requests();
    gam.last_battle_result = 0;
  }
  void TearDown() override {
    gen = saved_gen;
    clear_main_loop_requests();
    gam.last_battle_result = 0;
  }
  void write_formations() {
    Formation form;
    reset_formation(form);
    for (int f = 0; f <= 3; ++f) save_formation_tmp(form, f);
  }
  std::vector<int32_t> saved_gen;
};

}  // namespace

TEST_F(FormationCommands, AFightWaitsForTheBattleAndTakesItsOutcome) {
  ScriptEnv env(main_script({writeglobal(n(1), add(cmd(16, {n(2)}), n(10))), writeglobal(n(2), n(1))}));
  write_formations();
  trigger_script(1, 0, false, "test", "", mainFibreGroup, 0);
  env.tick();
  // The script asked for formation 2 and sleeps until the battle is over.
  EXPECT_EQ(battle_request, 3);
  EXPECT_EQ(global_variables[2], 0);
  // The main loop fights it after the scripts' step and keeps the outcome.
  battle_request = 0;
  gam.last_battle_result = 1;
  env.tick();
  EXPECT_EQ(global_variables[1], 11);
  EXPECT_EQ(global_variables[2], 1);
  EXPECT_TRUE(env.idle());
}

TEST_F(FormationCommands, ALostBattleGivesZero) {
  ScriptEnv env(main_script({writeglobal(n(1), add(cmd(16, {n(0)}), n(10)))}));
  write_formations();
  env.run(1, {}, 5);
  EXPECT_EQ(battle_request, 1);
  EXPECT_EQ(global_variables[1], 10);
}

TEST_F(FormationCommands, BackdropFramesAndTicksAreClamped) {
  ScriptEnv env(main_script({cmd(314, {n(1), n(2), n(0), n(5000)}), cmd(314, {n(2), n(1), n(70), n(-4)}),
                             cmd(314, {n(3), n(3), n(2), n(2)})}));
  write_formations();
  env.run(1);
  Formation one, two, three;
  load_formation_tmp(one, 1);
  load_formation_tmp(two, 2);
  load_formation_tmp(three, 3);
  EXPECT_EQ(one.background, 2);
  EXPECT_EQ(one.background_frames, 1);
  EXPECT_EQ(one.background_ticks, 1000);
  EXPECT_EQ(two.background, 1);
  // 50 frames are stored; the reader keeps no more than the backdrops.
  EXPECT_EQ(two.background_frames, 3);
  EXPECT_EQ(two.background_ticks, 0);
  // Backdrop 3 is past the last: nothing changes.
  EXPECT_EQ(three.background, 0);
  EXPECT_EQ(three.background_frames, 1);
}

TEST_F(FormationCommands, TheTalkingNpcIsGivenAsAReference) {
  ScriptEnv env(main_script({writeglobal(n(1), cmd(675))}));
  txt.showing = true;
  textbox_speaker_npc = 4;
  env.run(1);
  EXPECT_EQ(global_variables[1], -5);
  textbox_speaker_npc = -1;
  env.run(1);
  EXPECT_EQ(global_variables[1], 0);
  txt.showing = false;
}
