// The sprite browsers' planks through "enginetool thing-planks" on the demo
// game, the import path check through "enginetool asset-path", and the
// thing browsers' built-in screen against its generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/spriteset.h"
#include "sliceedit/thing_browser.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/slice_io.h"
#include "storage/embed.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

// Splits a program's output into lines, which the tests below compare with what the sprite
// browsers should produce. Most of them run the command line tool in a temporary folder and check
// its text and exit code: plank sizes, the import path check and the generated browser screen. The
// plank tests share one demo game, made once before the first of them, and expect plank lines
// followed by a closing line with the column count. The last test works in process and ticks two
// walkabout planks directly.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ThingPlanks : public ::testing::Test {
 protected:
  // Making the game means running another program, so it is done once for the suite and the folder
  // is kept behind a static pointer. The tests only read from the game.
  static void SetUpTestSuite() {
    dir = new fixtures::TempDir("qnd_thing_planks");
    ASSERT_EQ(run_enginetool(dir->path(), "make-game g").exit_code, 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Runs the tool with the given options after the game's name. The exit code is kept apart in
  // last_exit, because one test expects a failure and still needs the text.
  std::vector<std::string> planks(const std::string& options) {
    const CommandRun r = run_enginetool(dir->path(), "thing-planks g/demo.rpg " + options);
    EXPECT_TRUE(r.started);
    last_exit = r.exit_code;
    return lines_of(r.out);
  }
  static fixtures::TempDir* dir;
  int last_exit = 0;
};
fixtures::TempDir* ThingPlanks::dir = nullptr;

TEST_F(ThingPlanks, SpriteTypesGiveTheirPlankSizes) {
  for (int type = 0; type <= 10; ++type) {
    SCOPED_TRACE(type);
    const std::vector<std::string> out = planks(std::to_string(type));
    ASSERT_EQ(last_exit, 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("columns=", 0), 0u);
    const SpriteTypeInfo& info = sprite_type_info(type);
    std::string size;
    // Types 7 and 9 have fixed plank sizes. The others follow the sprite, with a width of at least
    // 29 and 10 added to the height: a sprite 20 wide and 20 high would give w=29 h=30.
    if (type == 7) size = "w=50 h=50";
    else if (type == 9) size = "w=98 h=63";
    else size = "w=" + std::to_string(std::max(info.width, 29)) + " h=" + std::to_string(info.height + 10);
    // The last line is the column count and is left out. Adding to i, instead of subtracting from
    // the size, keeps the unsigned comparison right for short lists.
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_NE(out[i].find(size), std::string::npos) << out[i];
  }
}

TEST_F(ThingPlanks, OrNoneStartsWithANonePlankAndTheFilterKeepsMatches) {
  std::vector<std::string> out = planks("4 ornone");
  ASSERT_GE(out.size(), 2u);
  // The None plank has -1 for its number, which no sprite uses, and comes before the sprites.
  EXPECT_EQ(out[0], "plank -1 w=40 h=" + std::to_string(sprite_type_info(4).height + 10) + " text=NONE");
  out = planks("7 ornone");
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "plank -1 w=50 h=50 text=NONE");
  out = planks("4 filter 0");
  for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_NE(out[i].find("text="), std::string::npos);
  EXPECT_EQ(out.back().rfind("columns=", 0), 0u);
  // Columns: the list's width over the plank width.
  out = planks("4");
  const int w = std::max(sprite_type_info(4).width, 29);
  const int list_width = 320;
  // Whole division, since a plank that fits only in part does not count: a width of 29 gives 320 /
  // 29 = 11 columns.
  EXPECT_EQ(out.back(), "columns=" + std::to_string(list_width / w));
}

TEST_F(ThingPlanks, AnUnknownTypeShowsTheBugText) {
  // Types run from 0 to 10 in the test above, so 11 is the first one past the end.
  const std::vector<std::string> out = planks("11");
  EXPECT_EQ(last_exit, 1);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "No sprite browser available for sprite type 11");
}

TEST(AssetPath, OnlyAFileDirectlyInTheDataFolderPasses) {
  fixtures::TempDir dir{"qnd_asset_path"};
  std::filesystem::create_directories(dir.at("data/sub"));
  std::filesystem::create_directories(dir.at("outside"));
  // The same file name exists in the folder and in its subfolder, so a check on the name alone
  // would wrongly let the nested one through.
  for (const char* f : {"data/a.png", "data/sub/a.png", "outside/x.png"}) write_file(dir.at(f), "x");
  // The link itself lies in the data folder but leads out of it, so the check has to follow links
  // before it compares folders.
  std::filesystem::create_symlink(dir.at("outside/x.png"), dir.at("data/link.png"));
  const std::string data = dir.at("data");
  const std::string refused = "refused=Not a valid asset file: not inside " + data;
  const struct {
    std::string path, out;
  } cases[] = {{"a.png", "a.png"},
               {data + "/a.png", "a.png"},
               {"../outside/x.png", refused},
               {dir.at("outside/x.png"), refused},
               {"sub/a.png", refused},
               {"link.png", refused}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandRun r = run_enginetool(dir.path(), "asset-path " + data + " " + c.path);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.out, c.out + "\n");
  }
}

TEST(ThingBrowserScreen, TheBuiltInFileIsWhatTheGeneratorWritesAndHoldsEveryCode) {
  fixtures::TempDir dir{"qnd_thingbrowser_screen"};
  const CommandRun r = run_enginetool(dir.path(), "default-collections out");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const EmbeddedFile* built_in = embedded_file_lookup(thingbrowser_slice_file);
  ASSERT_NE(built_in, nullptr);
  // A mismatch means the generator changed: run it again into
  // src/storage/embedded/sourceslices.
  EXPECT_EQ(read_file(dir.at("out/thingbrowser.slice")),
            std::string(reinterpret_cast<const char*>(built_in->data), built_in->length));
  // The file the browser loads holds every code its screen looks for.
  Slice* screen = NewSliceByType(slContainer);
  ASSERT_TRUE(sliceloadfromfile(screen, dir.at("out/thingbrowser.slice")));
  // The codes are negative, so the loop counts down, from -200 to -208 inclusive. A failure names
  // the code that is absent from the screen.
  for (int32_t code = -200; code >= -208; --code) {
    if (code == SL_EDITOR_THINGBROWSER_PLANK_SPRITE) continue;   // given to plank sprites
    EXPECT_NE(LookupSlice(code, screen), nullptr) << code;
  }
  DeleteSlice(&screen, 0);
}

}  // namespace

#include "gfx/animation.h"
#include "sliceedit/sprite_browsers.h"
#include "sliceedit/support_sliceedit.h"
#include "support/log_capture.h"

namespace {

// Every walkabout plank's sprite plays "selected" from the browser's shared
// set, but only the cursor plank is advanced; the others go back to frame
// id 200.
TEST(WalkaboutBrowser, OnlyTheCursorPlankAnimates) {
  LogCapture log;
  TestScreen screen{50};
  WalkaboutSpriteBrowser browser;
  // Both sprites below use this one set, so it has to hold the single animation they play.
  ASSERT_EQ(browser.selected_anims->num_animations(), 1);
  Slice* a = browser.create_thing_plank(0);
  Slice* b = browser.create_thing_plank(1);
  Slice* sa = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, a);
  Slice* sb = LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, b);
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sa->AnimSet, browser.selected_anims);
  ASSERT_NE(sa->AnimState, nullptr);
  ASSERT_NE(sa->AnimState->anim, nullptr);
  EXPECT_EQ(sa->AnimState->anim->name, "selected");
  // The current step and its tick count together tell where an animation stands. Both are noted
  // after the planks are made, as making them already starts the animation.
  const Reload::Node* a_op = sa->AnimState->op;
  const int32_t a_ticks = sa->AnimState->ticks;
  const Reload::Node* b_op = sb->AnimState->op;
  const int32_t b_ticks = sb->AnimState->ticks;
  // The cursor plank gets the call for the selected plank and the other the ordinary one, as in
  // the browser's own ticks.
  for (int i = 0; i < 5; ++i) {
    browser.each_tick_selected_plank(a);
    browser.each_tick_plank(b);
  }
  // Either value may change: a wait within one step alters only the tick count, while going on to
  // another step alters the step.
  EXPECT_TRUE(sa->AnimState->op != a_op || sa->AnimState->ticks != a_ticks) << "the cursor plank moved on";
  EXPECT_EQ(sb->AnimState->op, b_op);
  EXPECT_EQ(sb->AnimState->ticks, b_ticks);
  // The planks go while the browser still exists, since their sprites refer to its animation set.
  DeleteSlice(&a, 0);
  DeleteSlice(&b, 0);
}

}  // namespace
