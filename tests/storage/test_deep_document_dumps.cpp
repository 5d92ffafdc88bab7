// enginetool's printers of tree documents on documents that nest deep: the
// output stays linear in the document (full indentation and paths up to 64
// levels, the depth as a number beyond), and shallow documents print as
// before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "storage/reload.h"
#include "support/test_files.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A document whose root is `root`, holding child `top` and below it a chain
// of `depth` - 1 nodes "n" = level, the last with a leaf "v" = 7.
void write_chain(const std::string& path, const std::string& root, const std::string& top, int depth) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::setrootnode(doc, Reload::createnode(doc, root));
  Reload::Node* at = Reload::appendchildnode(Reload::DocumentRoot(doc), top);
  for (int level = 2; level <= depth; ++level) at = Reload::appendchildnode(at, "n", level);
  Reload::appendchildnode(at, "v", 7);
  ASSERT_TRUE(Reload::SerializeBin(path, doc));
  Reload::FreeDocument(doc);
}

constexpr int kDeep = 6000;

TEST(DeepDocumentDumps, ReldDumpIndentsUpToTheCapThenNumbersTheDepth) {
  fixtures::TempDir dir{"qnd_deep_dump"};
  write_chain(dir.at("deep.reld"), "top", "a", kDeep);
  const CommandRun run = run_enginetool(dir.path(), "reld-dump deep.reld");
  ASSERT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), size_t(kDeep + 2));
  EXPECT_EQ(lines[0], "top");
  EXPECT_EQ(lines[1], "  a");
  EXPECT_EQ(lines[64], std::string(128, ' ') + "n = 64");
  EXPECT_EQ(lines[65], std::string(128, ' ') + "(depth 65) n = 65");
  EXPECT_EQ(lines.back(), std::string(128, ' ') + "(depth 6001) v = 7");
  // Linear: no line is longer than the cap's indentation and its own text.
  for (const std::string& line : lines) ASSERT_LE(line.size(), 128u + 32u);
}

TEST(DeepDocumentDumps, SaveDumpPathsShowTheDepthBeyondTheCap) {
  fixtures::TempDir dir{"qnd_deep_save_dump"};
  write_chain(dir.at("deep.rsav"), "rsav", "state", kDeep);
  const CommandRun run = run_enginetool(dir.path(), "save-dump deep.rsav");
  ASSERT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out.substr(0, 2000);
  EXPECT_EQ(lines[0], "root=rsav");
  std::string shown = "state";
  for (int level = 2; level <= 65; ++level) shown += "/n[" + std::to_string(level) + "]";
  EXPECT_EQ(lines[1], shown + "/(depth 6000)/v=7");

  // A shallow one is printed in full, as always.
  write_chain(dir.at("shallow.rsav"), "rsav", "state", 3);
  EXPECT_EQ(run_enginetool(dir.path(), "save-dump shallow.rsav").out, "root=rsav\nstate/n[2]/n[3]/v=7\n");
}

}  // namespace
