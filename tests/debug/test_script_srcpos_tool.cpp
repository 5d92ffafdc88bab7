// "enginetool script-srcpos" on games whose compiled scripts carry debug
// information: the sources packed in source.lumped, srcfiles.txt naming
// them, and position words pointing into them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

namespace {

using fixtures::srcpos_word;

// Line 4 has no final line end; line 3 holds tabs; line 5 does not exist.
const std::string kA =
    "# demo\n"
    "plotscript, main, begin\n"
    "\tshowvalue(\tcount)\n"
    "end";
const std::string kLongToken(60, 'q');
const std::string kB = "define constant, begin\n  total := first + " + kLongToken + " + last + more + more\nend\n";

struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class ScriptSrcposTool : public ::testing::Test {
 protected:
  // A game whose scripts come with the sources a and b (or srcfiles as
  // given, or without any source.lumped when sources is empty).
  void write_game(std::vector<fixtures::ScriptSet::SourceFile> sources, const std::string& srcfiles = "") {
    fixtures::ScriptSet set = fixtures::single_script(fixtures::qs::do_({}), {}, 0);
    set.scripts[0].debug_info = true;
    set.sources = std::move(sources);
    set.srcfiles = srcfiles;
    fixtures::GameData game = fixtures::current_game_data();
    fixtures::add_scripts(game, set);
    ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("demo.rpgdir"), game));
  }
  void write_default_game() { write_game({{"src/a.qls", "a.qls", kA}, {"b.qls", "b.qls", kB}}); }

  Result run(uint32_t word, int32_t base = 0, int limit = 0) {
    std::string command = "cd '" + dir.path() + "' && '" + std::string(std::getenv("ENGINETOOL")) +
                          "' script-srcpos '" + dir.at("demo.rpgdir") + "' " + std::to_string(word) + " " +
                          std::to_string(base);
    if (limit) command += " " + std::to_string(limit);
    command += " </dev/null 2>'" + dir.at("stderr.txt") + "'";
    const CommandRun r = run_command(command);
    return {r.exit_code, r.out, read_file(dir.at("stderr.txt"))};
  }
  // The 1-based offset of the first byte of what in kA.
  static uint32_t in_a(const std::string& what) { return uint32_t(kA.find(what) + 1); }

  fixtures::TempDir dir{"qnd_srcpos"};
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ScriptSrcposTool, FindsLinesColumnsAndFiles) {
  write_default_game();
  struct Case {
    const char* what;
    uint32_t word;
    int32_t base;
    std::string expect;
  };
  const uint32_t b_start = uint32_t(kA.size());   // file b's record offset
  const Case cases[] = {
      {"the last line without a line end", srcpos_word(in_a("end"), 3), 0,
       "found=1\nfile=a.qls\nline=4\ncolumn=1\nlength=3\nvirtual=0\ntext=end\n"},
      {"a base offset moves the word", srcpos_word(in_a("main") - 10, 4, true), 10,
       "found=1\nfile=a.qls\nline=2\ncolumn=13\nlength=4\nvirtual=1\ntext=plotscript, main, begin\n"},
      {"relative offset 0 names the file", srcpos_word(0, 5), 0,
       "found=1\nfile=a.qls\nline=0\ncolumn=0\nlength=5\nvirtual=0\ntext=[File a.qls]\n"},
      {"offset + length belongs to the first file", srcpos_word(b_start, 1), 0,
       "found=1\nfile=a.qls\nline=4\ncolumn=3\nlength=1\nvirtual=0\ntext=end\n"},
      {"the next byte is the second file's first", srcpos_word(b_start + 1, 6), 0,
       "found=1\nfile=b.qls\nline=1\ncolumn=1\nlength=6\nvirtual=0\ntext=define constant, begin\n"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.word, c.base);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out.substr(0, r.out.find("position=")), c.expect) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST_F(ScriptSrcposTool, PositionTextShowsTheTokenInItsLine) {
  write_default_game();
  // Tabs become blanks; the short line is shown whole.
  Result r = run(srcpos_word(in_a("count"), 5));
  EXPECT_TRUE(has(r.out, "position=On line 3 of a.qls:\n showvalue( ${KB")) << r.out;
  EXPECT_TRUE(has(r.out, "}count${KB-1})\n")) << r.out;
  EXPECT_FALSE(has(r.out.substr(r.out.find("position=")), "\t")) << r.out;

  // A token longer than the limit: the excerpt starts 4 before it, is cut
  // to the limit, and shows "..." at both ends; the markup survives.
  const uint32_t token = uint32_t(kA.size() + kB.find(kLongToken) + 1);
  r = run(srcpos_word(token, 60), 0, 20);
  const std::string pos = r.out.substr(r.out.find("position="));
  EXPECT_TRUE(has(pos, "position=On line 2 of b.qls:\n... ${KB")) << pos;
  EXPECT_TRUE(has(pos, "}" + std::string(16, 'q') + "${KB-1}...\n")) << pos;

  // A virtual position without an instance.
  r = run(srcpos_word(in_a("main"), 4, true));
  EXPECT_TRUE(has(r.out, "position=Virtual on line 2 of a.qls:\n")) << r.out;
}

// Excerpts of a CRLF source whose long line holds colour markup of its own,
// one "${" without a "}": windows that start inside that markup, positions
// past the end of their line's text, and a window at the line's start.
TEST_F(ScriptSrcposTool, ExcerptsOfLinesWithMarkupAndPositionsPastTheirEnd) {
  // 148 characters: the line feed after them is column 150.
  const std::string marked = std::string(90, 'x') + "${abc" + std::string(53, 'y');
  const std::string src = marked + "\r\n" + std::string(100, 'q') + "\r\nend\r\n";
  write_game({{"c.qls", "c.qls", src}});
  const uint32_t second = uint32_t(marked.size() + 2);   // offset of line 2's first byte, 0-based
  struct Case {
    const char* what;
    uint32_t offset;   // 1-based, as the word holds it
    int limit;
    std::string line, before, token, after;
  };
  const Case cases[] = {
      // The line feed of a CRLF line, one past the line's text, at column 150
      // with limit 120: the window starts at the "${" and holds no token.
      {"the line feed after the markup", 150, 120, "1", "...bc" + std::string(53, 'y'), "", ""},
      {"a window from the markup", 100, 20, "1", "...bc" + std::string(4, 'y'), "y", std::string(10, 'y') + "..."},
      // A narrow window that the markup opens and that ends inside the line.
      {"a narrow window from the markup", 95, 9, "1", "...b", "c", "yyyy..."},
      {"the line feed of a plain line", second + 102, 40, "2", "..." + std::string(15, 'q'), "", ""},
      {"a window from the line's start", 3, 120, "1", "xx", "x",
       std::string(87, 'x') + "${abc" + std::string(25, 'y') + "..."},
  };
  for (const Case& c : cases) {
    const Result r = run(srcpos_word(c.offset, 1), 0, c.limit);
    ASSERT_EQ(r.exit_code, 0) << c.what;
    const size_t at = r.out.find("position=");
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.out << r.err;
    const std::string pos = r.out.substr(at);
    const std::string head = "position=On line " + c.line + " of c.qls:\n" + c.before;
    EXPECT_EQ(pos.substr(0, head.size()), head) << c.what << "\n" << pos;
    if (!c.token.empty()) {
      EXPECT_TRUE(has(pos, "}" + c.token + "${KB-1}" + c.after + "\n")) << c.what << "\n" << pos;
    } else {
      EXPECT_EQ(pos, head + "\n") << c.what;
    }
  }
}

TEST_F(ScriptSrcposTool, BadDebugInformationIsReportedAndNotFound) {
  write_game({{"a.qls", "a.qls", kA}},
             "file=a.qls,lump=a.qls,offset=0,length=500\n"
             "file=gone.qls,lump=x,offset=1000,length=10\n"
             "file=up.qls,lump=../x,offset=2000,length=10\n"
             "file=wrap.qls,lump=a.qls,offset=2147483600,length=1000\n");
  struct Case {
    uint32_t word;
    std::string message;
  };
  const Case cases[] = {
      {srcpos_word(700, 1), "Script debug info is invalid: srcpos " + std::to_string(srcpos_word(700, 1)) +
                                " not found"},
      {srcpos_word(400, 1), "Script debug info is invalid: offset 400 not found in a.qls"},
      {srcpos_word(1005, 1), "Couldn't unlump x from source.lumped"},
      // A lump name with a folder is never looked for outside the script folder.
      {srcpos_word(2005, 1), "Couldn't unlump ../x from source.lumped"},
      // 2147483600 + 1000 overflows 32 bits: no file holds offset 3000.
      {srcpos_word(3000, 1), "Script debug info is invalid: srcpos " + std::to_string(srcpos_word(3000, 1)) +
                                 " not found"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.word);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(has(r.out, "found=0\n")) << c.message << "\n" << r.out;
    EXPECT_TRUE(has(r.err, c.message)) << c.message << "\n" << r.err;
    EXPECT_FALSE(has(r.out, "position=")) << r.out;
  }
}

TEST_F(ScriptSrcposTool, NoDebugInformationIsSilent) {
  write_default_game();
  Result r = run(0);
  EXPECT_EQ(r.out.substr(0, 8), "found=0\n");
  EXPECT_EQ(r.err, "");

  write_game({}, "file=a.qls,lump=a.qls,offset=0,length=10\n");
  r = run(srcpos_word(3, 1));
  EXPECT_EQ(r.out.substr(0, 8), "found=0\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
