// The rows tools from outside: enginetool's slice-tree-rows and
// slice-detail-rows on slice files written here, against the recorded
// outputs in golden/. With QUENDARO_UPDATE_GOLDEN set the outputs are
// recorded instead (to be read over before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "support/test_files.h"

namespace {

using fixtures::DocNode;
using fixtures::slice_node;

// Each test runs enginetool in a temporary folder that holds two freshly written slice files, and
// check compares what the tool prints with a recorded text. One builder supplies the tree the
// tree-row tests list, the other the tree the detail-row tests walk by number. The recorded texts
// are found beside this source from the path the compiler put in __FILE__. Two environment
// variables steer a run: one must be present for the tests to run at all, the other turns
// comparison into recording.
const std::filesystem::path golden_dir = std::filesystem::path(__FILE__).parent_path() / "golden";

// A screen with a bit of everything the tree rows show.
DocNode tree_rows_screen() {
  // slice_node takes a slice's fields first and its children second. The tree has eleven slices:
  // the root, its seven children, and three texts under the child that carries editorhidechildren.
  // The three tree-row tests share this tree, so a change here means recording their outputs
  // again.
  return slice_node(
      {{"type", "Container"}, {"w", 320}, {"h", 200}, {"vis", -1}, {"collection_name", "demo"}},
      {
          slice_node({{"type", "Rectangle"}, {"lookup", 3}, {"x", 5}, {"y", 6}, {"w", 30}, {"h", 40},
                      {"vis", -1}}),
          slice_node({{"type", "Container"}, {"template", -1}, {"w", 8}, {"h", 8}, {"vis", -1}}),
          slice_node({{"type", "Container"}, {"editorhidechildren", -1}, {"w", 8}, {"h", 8}, {"vis", -1}},
                     {slice_node({{"type", "Text"}, {"s", "a"}}),
                      slice_node({{"type", "Text"}, {"s", "b"}}),
                      slice_node({{"type", "Text"}, {"s", "c"}})}),
          slice_node({{"type", "Container"},
                      {"w", 8},
                      {"h", 8},
                      {"vis", -1},
                      {"clip", -1},
                      {"autosort", 2},
                      fixtures::extra_node(7, {{"int", 1}, {"int", 2}, {"int", 3}, {"int", 4},
                                               {"int", 5}, {"int", 6}, {"int", 7}})}),
          slice_node({{"type", "Container"}, {"fill", -1}, {"fillmode", 2}, {"cover", 3}, {"vis", -1}}),
          slice_node({{"type", "Sprite"}, {"sprtype", -1}, {"w", 10}, {"h", 10}, {"vis", -1},
                      {"blend", -1}, {"opacity", 0.5}}),
          slice_node({{"type", "Ellipse"}, {"lookup", -100013}, {"w", 10}, {"h", 10}, {"vis", -1}}),
      });
}

// One slice of each type under a Container root, in tree order: 1
// Rectangle, 2 Sprite, 3 Text, 4 Grid, 5 Ellipse, 6 Scroll, 7 Select, 8
// Panel, 9 Layout, 10 its child, 11 Line, 12 a filling slice with the root's
// code, 13 a slice with an unnamed user code.
DocNode each_type_screen() {
  // The order is a contract: DetailRowsOfEachType uses the tree number both as the tool's argument
  // and in the golden file's name. A slice put in the middle would shift the later ones onto the
  // wrong files, so add new ones at the end. Children are counted before the next sibling, which
  // is why the Line is 11 although it is the root's tenth child.
  return slice_node(
      {{"type", "Container"}, {"w", 320}, {"h", 200}, {"vis", -1}},
      {
          slice_node({{"type", "Rectangle"}, {"w", 30}, {"h", 20}, {"vis", -1}, {"fg", -1}, {"bg", 300},
                      {"trans", 1}}),
          slice_node({{"type", "Sprite"}, {"w", 100}, {"h", 30}, {"vis", -1}, {"sprtype", -1},
                      {"asset", "pic.png"}, {"dissolving", -1}, {"d_time", -1}, {"blend", -1}, {"opacity", 0.25}}),
          slice_node({{"type", "Text"}, {"s", "hello"}, {"w", 40}, {"h", 10}, {"vis", -1}, {"wrap", -1}}),
          slice_node({{"type", "Grid"}, {"rows", 3}, {"cols", 2}, {"w", 30}, {"h", 30}, {"vis", -1}}),
          slice_node({{"type", "Ellipse"}, {"bordercol", 12}, {"w", 10}, {"h", 10}, {"vis", -1}}),
          slice_node({{"type", "Scroll"}, {"w", 10}, {"h", 10}, {"vis", -1}}),
          slice_node({{"type", "Select"}, {"index", 1}, {"w", 10}, {"h", 10}, {"vis", -1}}),
          slice_node({{"type", "Panel"}, {"vertical", -1}, {"w", 10}, {"h", 10}, {"vis", -1}}),
          slice_node({{"type", "Layout"}, {"w", 10}, {"h", 10}, {"vis", -1}},
                     {slice_node({{"type", "Container"}, {"w", 5}, {"h", 5}, {"vis", -1}})}),
          slice_node({{"type", "Line"}, {"w", -5}, {"h", 3}, {"vis", -1}}),
          slice_node({{"type", "Container"}, {"lookup", -100000}, {"fill", -1}, {"vis", -1}}),
          slice_node({{"type", "Container"}, {"lookup", 3}, {"w", 5}, {"h", 5}, {"vis", -1}}),
      });
}

class RowsTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a machine without the tool reports
    // skipped tests rather than failed ones.
    if (!std::getenv("ENGINETOOL")) GTEST_SKIP() << "ENGINETOOL not set";
    ASSERT_TRUE(fixtures::write_slice_file(dir.at("rows.slice"), tree_rows_screen()));
    ASSERT_TRUE(fixtures::write_slice_file(dir.at("types.slice"), each_type_screen()));
  }
  // The ASSERT leaves this helper but not the test that called it, so a loop over many golden
  // files goes on after one failure and reports the others too.
  void check(const std::string& args, const std::string& golden_name) {
    const CommandRun run = run_enginetool(dir.path(), args);
    ASSERT_TRUE(run.started);
    // A nonzero exit fails the test but does not stop here, so the output is still compared, or
    // still recorded in recording mode.
    EXPECT_EQ(run.exit_code, 0) << args;
    const std::filesystem::path golden = golden_dir / golden_name;
    // The variable's presence is what counts, its value is not read. A recording run returns
    // before the comparison, so it proves nothing about the output.
    if (std::getenv("QUENDARO_UPDATE_GOLDEN")) {
      write_file(golden, run.out);
      return;
    }
    EXPECT_EQ(run.out, read_file(golden)) << args << " against " << golden;
  }
  fixtures::TempDir dir{"qnd_rows_tools"};
};

TEST_F(RowsTools, TreeRowsPlain) { check("slice-tree-rows rows.slice", "tree_rows_plain.txt"); }
TEST_F(RowsTools, TreeRowsPositionsSizesTypenames) {
  check("slice-tree-rows rows.slice positions sizes typenames", "tree_rows_all.txt");
}
TEST_F(RowsTools, TreeRowsPositionsOnlyWithoutRoot) {
  check("slice-tree-rows rows.slice positions noroot", "tree_rows_positions_noroot.txt");
}

TEST_F(RowsTools, DetailRowsOfEachType) {
  // The limit matches the numbering in each_type_screen and must grow with it.
  for (int n = 1; n <= 13; ++n) {
    check("slice-detail-rows types.slice " + std::to_string(n), "detail_" + std::to_string(n) + ".txt");
  }
}

// The option is part of the golden name, so these outputs do not overwrite the plain ones of the
// same slices. Number 10 is the Layout's child.
TEST_F(RowsTools, DetailRowsPrivilegedAndCollapsed) {
  check("slice-detail-rows types.slice 1 privileged", "detail_1_privileged.txt");
  check("slice-detail-rows types.slice 2 privileged", "detail_2_privileged.txt");
  check("slice-detail-rows types.slice 10 collapsed", "detail_10_collapsed.txt");
}

// These runs bypass check because it demands exit code 0. Number 99 lies well past the last slice,
// 13, and missing.slice is never written by SetUp.
TEST_F(RowsTools, BadArgumentsFail) {
  EXPECT_NE(run_enginetool(dir.path(), "slice-detail-rows types.slice 99").exit_code, 0);
  EXPECT_NE(run_enginetool(dir.path(), "slice-tree-rows missing.slice").exit_code, 0);
}

}  // namespace
