// The commands that open the save and load menus, driven by keys on the
// headless back end: what they return, when they save, and the load and
// quit they leave to the main loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "gfx/palette.h"
#include "savegame/save_slots.h"
#include "script/command_table.h"
#include "script/script_stack.h"
#include "script/script_wait.h"
#include "script/support_command_context.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEsc = 1, kEnter = 28, kUp = 72, kDown = 80, kRight = 77;

class SaveMenuCommands : public ::testing::Test {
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
    leave_game_request = false;
    player_chose_quit = false;
    screen_.emplace();
  }
  void TearDown() override {
    screen_.reset();
    game_lump_prefix = saved_prefix;
    savedir.clear();
    old_savefile.clear();
    load_request = 0;
    leave_game_request = false;
    player_chose_quit = false;
  }
  // Command id with args, the menu answering to keys.
  static int32_t run(int32_t id, std::vector<int32_t> args, const std::vector<int>& keys) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
    int32_t* saved_args = command_args;
    const int32_t saved_argc = command_argc;
    command_args = args.data();
    command_argc = int32_t(args.size());
    command_result = 0;
    run_builtin_command(id);
    const int32_t result = command_result;
    command_args = saved_args;
    command_argc = saved_argc;
    return result;
  }
  fixtures::TempDir dir{"qnd_save_menu_cmds"};
  std::string saved_prefix;
  std::optional<test_support::HeadlessScreen> screen_;
};

TEST_F(SaveMenuCommands, SaveMenusReturnTheSlotAndSaveAsAsked) {
  run_in_command([&] {
    // savemenu(0): Down onto slot 0 (the cursor starts on CANCEL), chosen,
    // not saved.
    EXPECT_EQ(run(170, {0}, {kDown, kEnter}), 1);
    EXPECT_FALSE(save_slot_used(0, ""));
    EXPECT_EQ(run(170, {1}, {kDown, kDown, kEnter}), 2);
    EXPECT_TRUE(save_slot_used(1, ""));
    EXPECT_EQ(lastsaveslot, 2);
    // cmd155 saves whatever its argument; it opens on the last slot saved.
    EXPECT_EQ(run(155, {0}, {kDown, kEnter}), 3);
    EXPECT_TRUE(save_slot_used(2, ""));
    EXPECT_EQ(run(170, {1}, {kEsc}), 0) << "cancelled";
    EXPECT_EQ(lastsaveslot, 3);
  });
}

TEST_F(SaveMenuCommands, LoadMenuLoadsQuitsOrOnlyAnswers) {
  run_in_command([&] {
    EXPECT_EQ(run(234, {}, {}), 0) << "nothing to load: no menu";
    EXPECT_EQ(load_request, 0);
    run(155, {}, {kDown, kDown, kEnter});   // slot 1 saved
    ASSERT_TRUE(save_slot_used(1, ""));
  });
  run_in_command([&] {
    // Only the answer: slot 1 (shown as 2), nothing asked of the main loop.
    EXPECT_EQ(run(234, {0}, {kDown, kEnter}), 2);
    EXPECT_EQ(load_request, 0);
  });
  run_in_command([&] {
    EXPECT_EQ(run(234, {1}, {kDown, kEnter}), 2);
    EXPECT_EQ(load_request, 2);
    script_stop_waiting();   // the script would wait for the main loop's load
  });
  load_request = 0;
  run_in_command([&] {
    // The menu of a real load offers NEW GAME, which counts as a cancel.
    EXPECT_EQ(run(234, {}, {kUp, kEnter}), 0);
    EXPECT_EQ(load_request, 0);
    EXPECT_FALSE(leave_game_request);
  });
}

TEST_F(SaveMenuCommands, TheLoadMenusQuitChoiceEndsTheGameBehindAFade) {
  run_in_command([&] { run(155, {}, {kDown, kEnter}); });   // slot 0 saved: the menu shows
  ASSERT_TRUE(save_slot_used(0, ""));
  const RGBcolor quit_colour = master_palette[uilook[43]];
  struct Case {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"EXIT", {kUp, kRight, kEnter}},
      {"the cancel key, which is the quit choice here", {kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    leave_game_request = false;
    player_chose_quit = false;
    palette_normal = -1;
    run_in_command([&] {
      EXPECT_EQ(run(234, {}, c.keys), -1);
      EXPECT_TRUE(leave_game_request);
      EXPECT_TRUE(player_chose_quit);
      EXPECT_EQ(load_request, 0);
      script_stop_waiting();   // the main loop ends the game instead
    });
    // Faded out to interface colour 43.
    EXPECT_EQ(palette_normal, 0);
    for (int k : {0, 128, 255}) {
      EXPECT_EQ(display_palette.col[k].r, quit_colour.r) << k;
      EXPECT_EQ(display_palette.col[k].g, quit_colour.g) << k;
      EXPECT_EQ(display_palette.col[k].b, quit_colour.b) << k;
    }
  }
  // Without a real load only the answer is given: nothing ends.
  leave_game_request = false;
  player_chose_quit = false;
  run_in_command([&] { EXPECT_EQ(run(234, {0}, {kEsc}), 0) << "a plain cancel"; });
  EXPECT_FALSE(leave_game_request);
  EXPECT_FALSE(player_chose_quit);
}

}  // namespace
