// The commands that save into slots, ask about them, delete them, load from
// them and move globals between the game and a slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "savegame/save_slots.h"
#include "script/command_table.h"
#include "script/script_stack.h"
#include "script/support_command_context.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Calls the save commands directly by number and checks their answers, the slot files, the globals
// and the load request. The fixture points the game and save paths at a temporary folder, and each
// test body goes through in_script so that run has a script command around it. Scripts count slots
// from 1 to 1000 while the files count from 0, so slot 2 is 1.rsav.
class SaveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::write_file_bytes(dir.at("game.gen"), fixtures::bsave_bytes(std::vector<int16_t>(500, 0)));
    saved_prefix = game_lump_prefix;
    game_lump_prefix = dir.at("game");
    savedir = dir.path();
    old_savefile = dir.at("game.sav");
    gen.assign(gen_length, 0);
    gam.shop_stock.assign(1, std::vector<int32_t>(50, 0));
    lastsaveslot = 0;
    load_request = 0;
    restart_args.clear();
  }
  // Puts back the process-wide state. The globals are cleared only here, not in SetUp, so a test
  // that changes them relies on this step.
  void TearDown() override {
    game_lump_prefix = saved_prefix;
    savedir.clear();
    old_savefile.clear();
    load_request = 0;
    restart_args.clear();
    std::fill(global_variables.begin(), global_variables.end(), 0);
  }
  // Runs body inside a script's command, where run() calls commands.
  void in_script(const std::function<void()>& body) { run_in_command(body); }
  // Lends args to the command as its arguments. The vector lives only until the return, so the old
  // pointer and count must be restored first.
  static int32_t run(int32_t id, std::vector<int32_t> args) {
    int32_t* saved_args = command_args;
    const int32_t saved_argc = command_argc;
    command_args = args.data();
    command_argc = int32_t(args.size());
    // A command that sets no result then answers 0, not the value of the call before.
    command_result = 0;
    run_builtin_command(id);
    const int32_t result = command_result;
    command_args = saved_args;
    command_argc = saved_argc;
    return result;
  }
  fixtures::TempDir dir{"qnd_save_cmds"};
  std::string saved_prefix;
};

TEST_F(SaveCommands, SaveAskDeleteAndTheSlotRange) {
  LogCapture log;
  in_script([&] {
  run(166, {0});
  run(166, {1001});
  EXPECT_EQ(log.count("save slot"), 2) << log.text();
  EXPECT_TRUE(fs::is_empty(dir.path()) || !fs::exists(dir.at("0.rsav")));
  run(166, {2});
  EXPECT_TRUE(fs::exists(dir.at("1.rsav")));
  EXPECT_EQ(run(167, {}), 2);
  EXPECT_EQ(run(171, {2}), 1);
  EXPECT_EQ(run(171, {3}), 0);
  run(175, {2});
  EXPECT_FALSE(fs::exists(dir.at("1.rsav")));
  EXPECT_EQ(run(171, {2}), 0);
  });
}

TEST_F(SaveCommands, GlobalsMoveBetweenTheGameAndASlot) {
  in_script([&] {
  global_variables[5] = 55;
  global_variables[6] = 66;
  // Saves globals 5 to 6 into slot 2, which had no file until now.
  run(173, {2, 5, 6});
  ASSERT_TRUE(fs::exists(dir.at("1.rsav")));
  global_variables[5] = 99;
  // With -1 as the last global, the saved value is only returned.
  EXPECT_EQ(run(172, {2, 5, -1}), 55);
  EXPECT_EQ(global_variables[5], 99) << "the running global keeps its value";
  run(172, {2, 50001, 50001});
  EXPECT_EQ(global_variables[5], 99);
  global_variables[6] = 0;
  run(172, {2, 5, 6});
  EXPECT_EQ(global_variables[5], 55);
  EXPECT_EQ(global_variables[6], 66);
  global_variables[40000] = 4;
  // Global 40000 was never saved, so its 4 gives way to 0.
  run(172, {2});   // every global from the save
  EXPECT_EQ(global_variables[40000], 0);
  EXPECT_EQ(global_variables[6], 66);
  });
}

TEST_F(SaveCommands, LoadingAsksTheMainLoopWithTheExtraArguments) {
  LogCapture log;
  in_script([&] {
  run(174, {});
  EXPECT_TRUE(log.contains("load from slot: Expected save slot as argument"));
  run(174, {0});
  EXPECT_TRUE(log.contains("invalid save slot 0 (range 1 to 1000)")) << log.text();
  run(174, {3, 10, 20});
  EXPECT_EQ(load_request, 0) << "an unused slot does nothing";
  run(166, {3});
  run(174, {3, 10, 20});
  // The command only notes the slot and the arguments after it; the load itself is left to the
  // main loop.
  EXPECT_EQ(load_request, 3);
  EXPECT_EQ(restart_args, (std::vector<int32_t>{10, 20}));
  });
}

}  // namespace
