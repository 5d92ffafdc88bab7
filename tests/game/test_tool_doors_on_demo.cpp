// The tool doors on the demo game, a valid game: each sets up what the
// player would have set up before the step it drives (the game's font before
// a map is drawn, the current form of the hero elementals before heroes are
// written, a mask for the browser's mode 0), so that none of them reports an
// engine bug, in its log or on its error output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

TEST(ToolDoorsOnDemo, NoneReportsAnEngineBug) {
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_TRUE(tool);
  fixtures::TempDir dir("qnd_doors_demo");
  ASSERT_EQ(run_enginetool(dir.path(), "make-game .").exit_code, 0);
  for (const char* door :
       {"map-render demo.rpgdir 0 o.bmp", "map-info demo.rpg 1", "defs-rewrite demo.rpgdir defs",
        "browse-list 0 demo.rpgdir", "browse-list 0 . *.bmp"}) {
    SCOPED_TRACE(door);
    std::filesystem::remove(dir.at("g_debug.txt"));
    const CommandRun run = run_command("cd '" + dir.path() + "' && '" + tool + "' " + door +
                                       " </dev/null 2>&1");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    const std::string log = fixtures::read_file_bytes(dir.at("g_debug.txt"));
    EXPECT_EQ(run.out.find("(BUG)"), std::string::npos) << run.out;
    EXPECT_EQ(log.find("(BUG)"), std::string::npos) << log;
  }
  // What the doors did is still there to see: the map, the rewritten heroes,
  // every file of the game folder in the listing.
  EXPECT_FALSE(fixtures::read_file_bytes(dir.at("o.bmp")).empty());
  EXPECT_FALSE(fixtures::read_file_bytes(dir.at("defs/playing.tmp/heroes.reld")).empty());
  const CommandRun listing = run_enginetool(dir.path(), "browse-list 0 demo.rpgdir");
  EXPECT_NE(listing.out.find("\tdemo.gen\t"), std::string::npos) << listing.out;
}

}  // namespace
