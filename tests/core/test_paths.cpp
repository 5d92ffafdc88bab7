/*
 * Checks the helpers that cut, join and simplify path text, by running small tables of input and
 * expected output through them. The rows mix slashes, backslashes, drive letters and empty
 * strings, because both separators count on any system; some helpers rewrite them to slashes and
 * others leave them as given. Results for relative paths are compared with the process's current
 * folder or with the global orig_dir, which two of the tests assign and their fixture resets
 * afterwards. A failing row prints its input.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/os.h"
#include "support/core_state_hooks.h"

namespace {

struct Case {
  const char* in;
  const char* out;
};

// A path together with the folder it is to be made relative to.
struct Case2 {
  const char* path;
  const char* base;
  const char* out;
};

// Read afresh on each call, since the expected text depends on the folder the tests were started
// from.
std::string cwd() { return std::filesystem::current_path().string(); }

// orig_dir is shared by the whole test program. TearDown runs even when a test fails, so a start
// folder set here does not reach later tests.
class OrigDir : public ::testing::Test {
 protected:
  void TearDown() override { reset_os_state(); }
};

}  // namespace

TEST(Trimpath, FilePartAfterTrailingSeparatorsAreGone) {
  // Trailing separators do not count as an empty last part: "folder/name/" gives "name". A bare
  // root has no name and gives "", while "C:" without a separator is taken as a name itself.
  const Case cases[] = {
      {"folder/name/", "name"}, {"folder\\name\\", "name"}, {"name", "name"},
      {"a\\b/c.txt", "c.txt"},  {"/top", "top"},            {"C:\\", ""},
      {"c:/", ""},              {"/", ""},                  {"//", ""},
      {"", ""},                 {"C:", "C:"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimpath(c.in), c.out) << c.in;
}

TEST(Trimfilename, FolderPartNeverLosesItsRoot) {
  // The result has forward slashes even for backslash input. A run of separators is one cut, so
  // "a//b" gives "a", and a path ending in a separator loses just that: "a/b/" gives "a/b".
  const Case cases[] = {
      {"name", ""},          {"C:/a/b", "C:/a"}, {"C:\\a\\b", "C:/a"}, {"C:\\foo", "C:/"},
      {"C:\\", "C:/"},       {"/foo", "/"},      {"/", "/"},           {"a\\b\\c", "a/b"},
      {"a/b/", "a/b"},       {"a//b", "a"},      {"//x", "/"},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimfilename(c.in), c.out) << c.in;
}

TEST(Trimextension, OnlyADotTwoPlacesAfterTheSeparatorStartsAnExtension) {
  // Only the last dot counts, so "x.tar.gz" keeps ".tar". A dot in a folder name is no extension,
  // nor is one that opens the file name, as in ".hidden".
  const Case cases[] = {
      {"a.b\\c", "a.b\\c"},      {"a.b/c", "a.b/c"},   {"x.tar.gz", "x.tar"},
      {"dir\\.hidden", "dir\\.hidden"}, {".hidden", ".hidden"}, {"a.txt", "a"},
      {"dir/ab.c", "dir/ab"},    {"dir/a.", "dir/a"},  {"noext", "noext"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimextension(c.in), c.out) << c.in;
}

TEST(TrimTrailingSlashes, StopsAtTheRoot) {
  // Separators keep their kind here, unlike in trimfilename. The one after a drive stays, because
  // "C:" alone no longer names the root.
  const Case cases[] = {
      {"a//", "a"},   {"a\\/", "a"},         {"/", "/"}, {"//", "/"}, {"C:\\", "C:\\"},
      {"C:\\x\\", "C:\\x"}, {"x", "x"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_trailing_slashes(c.in), c.out) << c.in;
}

TEST(TrimPathRoot, DropsDriveRootOrLeadingSeparator) {
  // One leading separator goes and no more, so "//x" gives "/x". A drive needs a letter, a colon
  // and a separator: "1:/x" and "C:x" come back whole.
  const Case cases[] = {
      {"C:\\x", "x"}, {"c:/x/y", "x/y"}, {"/x/y", "x/y"}, {"\\x", "x"},
      {"//x", "/x"},  {"x/y", "x/y"},    {"1:/x", "1:/x"}, {"C:x", "C:x"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_path_root(c.in), c.out) << c.in;
}

TEST(AbsolutePath, RootedPathsStayAndOthersJoinTheCurrentFolder) {
  EXPECT_EQ(absolute_path("/x/y"), "/x/y");
  EXPECT_EQ(absolute_path("C:\\x"), "C:\\x");
  EXPECT_EQ(absolute_path("\\x"), "\\x");
  EXPECT_EQ(absolute_path("rel/f"), cwd() + "/rel/f");
}

TEST_F(OrigDir, AbsoluteWithOrigPathResolvesAgainstTheStartFolder) {
  orig_dir = "/start/here";
  EXPECT_EQ(absolute_with_orig_path("a"), "/start/here/a");
  // The second argument asks for a closing slash. It is added only where missing, so "a" and "a/"
  // give the same text.
  EXPECT_EQ(absolute_with_orig_path("a", true), "/start/here/a/");
  EXPECT_EQ(absolute_with_orig_path("a/", true), "/start/here/a/");
  EXPECT_EQ(absolute_with_orig_path("/abs"), "/abs");
  EXPECT_EQ(absolute_with_orig_path("/abs", true), "/abs/");
  EXPECT_EQ(absolute_with_orig_path("c:\\abs", true), "c:\\abs/");
  // Joining onto the root does not double the separator.
  orig_dir = "/";
  EXPECT_EQ(absolute_with_orig_path("a"), "/a");
}

TEST_F(OrigDir, AbsoluteWithOrigPathBeforeStartUpUsesTheCurrentFolder) {
  orig_dir.clear();
  // Not "/a": an unset start folder must not move the path under the root.
  EXPECT_EQ(absolute_with_orig_path("a"), cwd() + "/a");
}

TEST(SimplifyPath, FoldsDotsAndSeparators) {
  // A ".." cancels the folder before it. With none left it stays in a relative path and is dropped
  // at a root. In the first row "a" is cancelled by the first "..", the second stays, and "." and
  // the closing separators vanish, leaving "../b/c". A path with nothing left becomes ".".
  const Case cases[] = {
      {"a\\..\\..\\b\\.\\c\\\\", "../b/c"},
      {"C:\\..\\x", "C:/x"},
      {"a\\..", "."},
      {"", "."},
      {".", "."},
      {"./", "."},
      {"/", "/"},
      {"/../..", "/"},
      {"/a/../../b", "/b"},
      {"../../a", "../../a"},
      {"a/b/../../..", ".."},
      {"a/../b/../../c", "../c"},
      {"/a/./b//c/", "/a/b/c"},
      {"a/b/c/../d", "a/b/d"},
      {"..\\a\\..\\..", "../.."},
      {"c:/x/../..", "c:/"},
      {"x/..y/z", "x/..y/z"},
  };
  for (const auto& c : cases) EXPECT_EQ(simplify_path(c.in), c.out) << c.in;
}

TEST(SimplifyRelativePath, RelativeOnlyWhenInsideTheBase) {
  // The base has to end at a folder boundary: "C:\Gam" is the start of the text "C:\Games\x" but
  // not a parent of it, so the simplified path comes back whole. Letter case in drive paths does
  // not matter.
  const Case2 cases[] = {
      {"C:\\Games\\x", "c:\\games", "x"},
      {"C:\\Games\\x", "C:\\Gam", "C:/Games/x"},
      {"C:/Games", "c:/games/", "."},
      {"C:\\x\\y", "C:\\", "x/y"},
      {"/a/b", "/", "a/b"},
      {"/a/./b/../c", "/a", "c"},
      {"/other/x", "/a", "/other/x"},
      {"/a", "/a/b", "/a"},
      {"rel\\x", "rel", "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(simplify_relative_path(c.path, c.base), c.out) << c.path << " in " << c.base;
}

TEST(SimplifyRelativePath, EmptyBaseIsTheCurrentFolder) {
  EXPECT_EQ(simplify_relative_path(cwd() + "/sub/./f"), "sub/f");
  EXPECT_EQ(simplify_relative_path(cwd()), ".");
  // A path outside the base is not expressed with a chain of "..".
  EXPECT_EQ(simplify_relative_path("/definitely/elsewhere"), "/definitely/elsewhere");
}

TEST(FilenamePart, PointsJustAfterTheLastSeparator) {
  const Case cases[] = {{"a/b\\c", "c"}, {"abc", "abc"}, {"a/", ""}, {"", ""}, {"\\x", "x"}};
  for (const auto& c : cases) EXPECT_STREQ(filename_part(c.in), c.out) << c.in;
  const char* text = "dir/file";
  // The result points into the caller's own text, not at a copy, so it is valid only as long as
  // that text is.
  EXPECT_EQ(filename_part(text), text + 4);
}
