// The file browser's listing: what a folder lists in each mode, in what
// order, where the cursor starts, which files are unusable and why, the
// script sniffing at its line limit, games by their titles, and the
// browse-list tool's lines.
#include "menus/browse_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/textcodes.h"
#include "fixtures/game_data.h"
#include "fixtures/image_files.h"
#include "fixtures/lumps.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "menus/file_previewers.h"
#include "storage/folders.h"
#include "support/headless_screen.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

// Lists real files in a temporary folder through build_listing and compares the entries, their
// reasons and the cursor with hand-written results. Most tests create files with file(), call
// listed() for a mode and mask, then look entries up with entry(). listed() starts from a fresh
// BrowserState each time, while the progress bar test calls build_listing itself because it needs
// state kept between two listings. The sorting tests use entries made in memory, and the last
// tests cover the command-line tool and the previewers.
class BrowseListing : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_tmp = tmpdir;
    // Temporary copies made while listing land in the test's own folder, so the games test can
    // check that none are left.
    tmpdir = dir.path() + "/tmp/";
    makedir(tmpdir);
    makedir(dir.at("list"));
  }
  void TearDown() override { tmpdir = saved_tmp; }
  std::string at(const std::string& name) { return dir.at("list/" + name); }
  void file(const std::string& name, const std::string& bytes = "") {
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(fixtures::write_file_bytes(at(name), bytes));
  }
  // The entries after the path parts, as "kind caption".
  std::vector<std::string> listed(int mode, const std::string& mask = "") {
    // A fresh state makes this count as a first listing, which draws no progress bar.
    state = BrowserState{};
    state.mode = mode;
    state.is_game_browser = mode == browseGames;
    state.fmask = mask;
    state.nowdir = dir.at("list") + "/";
    build_listing(entries, state);
    std::vector<std::string> out;
    // Root, drive and path entries depend on where the temporary folder lies, so they are left out
    // of the comparison.
    for (const BrowseMenuEntry& e : entries)
      if (e.kind == bkSubDir || e.kind == bkSelectable || e.kind == bkUnselectable)
        out.push_back(std::to_string(e.kind) + " " + e.caption);
    return out;
  }
  // The pointer goes into entries, so it holds only until the next listing; null when no caption
  // matches.
  const BrowseMenuEntry* entry(const std::string& caption) {
    for (const BrowseMenuEntry& e : entries)
      if (e.caption == caption) return &e;
    return nullptr;
  }

  fixtures::TempDir dir{"qnd_browse_listing"};
  std::string saved_tmp;
  BrowserState state;
  std::vector<BrowseMenuEntry> entries;
  LogCapture log;
};

TEST_F(BrowseListing, NaturalCaseInsensitiveOrderGroupedByKind) {
  for (const char* name : {"file10.txt", "File9.txt", "apple.txt", "Banana.txt", "x.dat"}) file(name);
  makedir(at("zeta"));
  makedir(at("Alpha"));
  makedir(at("junk.tmp"));
  const std::vector<std::string> want = {"2 Alpha", "2 zeta", "3 apple.txt", "3 Banana.txt", "3 File9.txt",
                                         "3 file10.txt"};
  // The mask drops x.dat but does not apply to folders; junk.tmp is missing although it is a
  // folder. Numbers compare by value, so File9 comes before file10.
  EXPECT_EQ(listed(browseAny, "*.txt"), want);
  EXPECT_EQ(entries[state.menu.pt].caption, "apple.txt") << "the cursor starts on the first file";
}

// A listing after the first draws its progress straight on the shown page:
// the empty bar in box style 0's background, then a 2 x 5 mark in its edge
// colour every 16th entry, one pixel further right each time.
TEST_F(BrowseListing, LaterListingsDrawAProgressBarEverySixteenthEntry) {
  test_support::HeadlessScreen screen;
  boxlook[0].bgcol = 3;
  boxlook[0].edgecol = 9;
  for (int i = 0; i < 70; ++i) file("f" + std::to_string(i) + ".txt");
  // Set by hand rather than through listed(), which would reset show_progress and so make the
  // second listing a first one again.
  state.mode = browseAny;
  state.fmask = "*.txt";
  state.nowdir = dir.at("list") + "/";
  state.menu.size = 15;
  Frame* page = vpage_frame(vpage);
  ASSERT_NE(page, nullptr);
  frame_clear(page, 0);
  auto px = [&](int x, int y) { return int(page->image[size_t(y) * size_t(page->pitch) + size_t(x)]); };
  // The bar's top row follows the menu's height: 15 rows of 9 pixels plus 32 is 167.
  const int bar_y = 15 * 9 + 32;

  build_listing(entries, state);
  EXPECT_EQ(px(5, bar_y), 0) << "the first listing draws no bar";
  EXPECT_EQ(px(6, bar_y + 1), 0);
  ASSERT_TRUE(state.show_progress);

  build_listing(entries, state);
  // Entries are numbered from one with the root and path parts included, so the folder's depth
  // shifts which files fall on a multiple of 16. Among 70 files in a row there are four or five
  // such multiples.
  const size_t before_files = entries.size() - 70;   // drives, root and path parts
  int marks = 0;
  for (size_t n = before_files + 1; n <= entries.size(); ++n) marks += n % 16 == 0;
  ASSERT_GT(marks, 2);
  EXPECT_EQ(state.progress, marks);
  // Rows 0 and 11 of the bar stay plain background along its whole width, x 5 to 314.
  for (int x = 5; x < 315; ++x) {
    EXPECT_EQ(px(x, bar_y), 3) << x;
    EXPECT_EQ(px(x, bar_y + 11), 3) << x;
  }
  EXPECT_EQ(px(5, bar_y + 1), 3) << "the first mark is at progress 1";
  // Mark p covers columns p + 5 and p + 6, so neighbours overlap by one: marks 1 and 2 cover 6 to
  // 7 and 7 to 8. Together they fill 6 to marks + 6.
  for (int p = 1; p <= marks; ++p)
    for (int y = bar_y + 1; y < bar_y + 6; ++y) {
      EXPECT_EQ(px(p + 5, y), 9) << p << "," << y;
      EXPECT_EQ(px(p + 6, y), 9) << p << "," << y;
    }
  EXPECT_EQ(px(marks + 7, bar_y + 1), 3) << "nothing past the last mark";
  EXPECT_EQ(px(6, bar_y + 6), 3) << "marks are 5 high";
}

TEST_F(BrowseListing, TheCursorFallsBackToAFolderThenTheFolderItself) {
  makedir(at("only"));
  listed(browseAny, "*.none");
  EXPECT_EQ(entries[state.menu.pt].caption, "only");
  std::filesystem::remove(at("only"));
  listed(browseAny, "*.none");
  // With neither files nor folders to stand on, the cursor goes to the path entry of the listed
  // folder.
  EXPECT_EQ(entries[state.menu.pt].kind, bkParentDir);
  EXPECT_EQ(entries[state.menu.pt].caption, "list/");
}

// Without drive letters the one drive is the root the root entry shows: it
// is listed once, as the root, not again as a drive in the drive's colours.
TEST_F(BrowseListing, TheRootIsListedOnceWhereThereAreNoDriveLetters) {
  listed(browseAny, "*.none");
  int roots = 0, drives = 0;
  // menu.last is the index of the last entry, not a count, hence <=.
  for (int i = 0; i <= state.menu.last; ++i) {
    roots += entries[size_t(i)].filename == "/";
    drives += entries[size_t(i)].kind == bkDrive;
  }
  EXPECT_EQ(roots, 1);
  EXPECT_EQ(drives, 0);
  EXPECT_EQ(entries[0].kind, bkRoot);
  EXPECT_EQ(entries[0].caption, "/");
}

TEST_F(BrowseListing, SortingKeepsTheExchangeOrderOfEqualCaptions) {
  // The exchange pass moves a later smaller entry forward past equal ones.
  std::vector<BrowseMenuEntry> e(3);
  e[0] = {3, "", "", "B", "first"};
  e[1] = {3, "", "", "b", "second"};
  e[2] = {3, "", "", "a", ""};
  // The first pass swaps "a" with "B", giving a, b, B. "b" and "B" then compare equal and stay, so
  // "second" ends before "first"; a stable sort would give the opposite.
  sort_browse_entries(e, 0, 3);
  EXPECT_EQ(e[0].caption, "a");
  EXPECT_EQ(e[1].about, "second");
  EXPECT_EQ(e[2].about, "first");
}

TEST_F(BrowseListing, SortingMatchesTheExchangeAndBubblePassesOnRandomNames) {
  const char* const parts[] = {"a", "B", "b", "10", "9", "x2", "X2", "track 1", "Track 01", ""};
  // The fixed seed lets a failing round be repeated. The shifts by 8 drop the low bits, which
  // repeat after very few steps in a generator of this kind.
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 20; ++round) {
    std::vector<BrowseMenuEntry> e;
    for (int i = 0; i < 40; ++i) {
      BrowseMenuEntry x;
      x.kind = (next() >> 8) % 3 == 0 ? bkSubDir : (next() >> 8) % 4 == 0 ? bkUnselectable : bkSelectable;
      x.caption = std::string(parts[(next() >> 8) % 10]) + parts[(next() >> 8) % 10];
      // The starting index tells apart entries with equal captions, so the comparison below sees
      // their exact order.
      x.about = std::to_string(i);
      e.push_back(x);
    }
    // The slow reference: an exchange pass by caption over all kinds, then bubble passes by kind.
    // The latter swap only on a strictly smaller kind, so the caption order within a kind
    // survives.
    std::vector<BrowseMenuEntry> want = e;
    for (size_t i = 0; i + 1 < want.size(); ++i)
      for (size_t j = want.size() - 1; j > i; --j)
        if (natural_compare(want[i].caption, want[j].caption, true) > 0) std::swap(want[i], want[j]);
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t i = 0; i + 1 < want.size(); ++i)
        if (want[i + 1].kind < want[i].kind) {
          std::swap(want[i], want[i + 1]);
          swapped = true;
        }
    }
    sort_browse_entries(e, 0, e.size());
    for (size_t i = 0; i < e.size(); ++i) ASSERT_EQ(e[i].about, want[i].about) << "round " << round << " at " << i;
  }
}

TEST_F(BrowseListing, ScriptSourcesAreSniffedUpToTheFiftiethLine) {
  // The comment and the blank line at the top do not count towards the limit: with 49 plain lines,
  // last is the 50th that counts, though the 52nd in the file.
  auto lines = [](int plain, const std::string& last) {
    std::string text = "# a comment\n\n";
    for (int i = 0; i < plain; ++i) text += "some prose line\n";
    return text + last + "\n";
  };
  // Leading spaces, capitals and a space before the comma must not hide the keyword.
  file("at50.txt", lines(49, "  Script , hello"));
  file("at51.txt", lines(50, "script,hello"));
  file("prose.txt", lines(3, "plain"));
  // Empty, so it can only be recognised by its name.
  file("game.ql");
  const std::vector<std::string> want = {"3 at50.txt", "3 game.ql"};
  EXPECT_EQ(listed(browseScriptSources), want);
  EXPECT_EQ(entry("game.ql")->about, "Compiled Quillcrafter scripts");
  EXPECT_EQ(entry("at50.txt")->about, "Quillcrafter scripts");
}

TEST_F(BrowseListing, BadFilesAreUnusableWithTheirReason) {
  file("broken.reld", "JUNK and more");
  file("bad.mas", "1234567");
  // As long as bad.mas, so the bytes and not the size decide. The explicit length keeps the zeros,
  // at which a plain C string would end.
  file("good.mas", std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7));
  listed(browseReload);
  // Unlike prose.txt in the script mode, a bad file here stays in the list, marked unusable.
  ASSERT_NE(entry("broken.reld"), nullptr);
  EXPECT_EQ(entry("broken.reld")->kind, bkUnselectable);
  EXPECT_EQ(entry("broken.reld")->about, "Has no RELOAD file header.");
  listed(browsePalettes);
  EXPECT_EQ(entry("bad.mas")->kind, bkUnselectable);
  EXPECT_EQ(entry("bad.mas")->about, "Not a valid MAS file");
  EXPECT_EQ(entry("good.mas")->about, "MAS format");
  listed(12);
  EXPECT_TRUE(log.contains("browse(): unknown file type 12"));
}

TEST_F(BrowseListing, GamesAreListedByTitleAndTheirCopiesAreGone) {
  fixtures::GameData nine = fixtures::current_game_data();
  nine.long_name = "Game 9";
  nine.about = "The ninth";
  fixtures::GameData ten = fixtures::current_game_data();
  ten.long_name = "Game 10";
  // Titles run against the file names: a.rpg is "Game 10" and b.rpgdir "Game 9", so the expected
  // order can only come from the titles. The .rpgdir folder is listed as a game, not as a
  // subfolder.
  ASSERT_TRUE(fixtures::write_game_rpg(at("a.rpg"), ten));
  ASSERT_TRUE(fixtures::write_game_rpgdir(at("b.rpgdir"), nine));
  file("broken.rpg", std::string("junk.lmp\0\xff\xff\xff\x7f", 13));   // a lump longer than the file
  const std::vector<std::string> want = {"3 Game 9", "3 Game 10", "6 broken.rpg"};
  EXPECT_EQ(listed(browseGames), want);
  EXPECT_EQ(entry("Game 9")->about, "The ninth");
  std::vector<std::string> left;
  findfiles(tmpdir, "*", findKindAll, true, left);
  EXPECT_TRUE(left.empty()) << "no copy of browse.txt stays behind";
}

TEST_F(BrowseListing, TheToolPrintsKindCaptionAboutAndTheCursor) {
  file("one.txt");
  file("Two.TXT");
  CommandRun run = run_enginetool(dir.path(), "browse-list 0 " + dir.at("list") + " *.txt");
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // Only the end of the output is compared, since the path entries before it vary by machine. The
  // empty about text leaves a tab before each line end, and Two.TXT shows that the mask ignores
  // case.
  EXPECT_NE(run.out.find("3\tone.txt\t\n3\tTwo.TXT\t\ncursor="), std::string::npos) << run.out;
}

}  // namespace

namespace {

TEST(FilePreviewers, ImagesShrinkToTheAreaButNeverGrow) {
  // Both sides give 318 / 636 = 198 / 396 = 0.5. The smaller picture would grow, so it stays at 1,
  // and a width of 0 gives 1 as well.
  EXPECT_DOUBLE_EQ(image_preview_scale({636, 396}, {318, 198}), 0.5);
  EXPECT_DOUBLE_EQ(image_preview_scale({100, 50}, {318, 198}), 1.0);
  EXPECT_DOUBLE_EQ(image_preview_scale({0, 50}, {318, 198}), 1.0);
  EXPECT_EQ(make_file_previewer(browseAny), nullptr);
  fixtures::TempDir dir{"qnd_previewer"};
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("big.png"), fixtures::png_bytes(636, 396, false)));
  BrowserState state;
  state.preview_area = {318, 198};
  ImagePreviewer images;
  images.preview(dir.at("big.png"), state);
  ASSERT_NE(images.frame, nullptr);
  EXPECT_EQ(images.scale_text, "50% scale");
  EXPECT_EQ(images.frame->w, 318);
  EXPECT_EQ(images.frame->h, 198);
  images.unload();
  EXPECT_EQ(images.frame, nullptr);
  // Palettes can be read from pictures too, so their mode shares the image previewer; browseAny
  // above has none.
  EXPECT_NE(dynamic_cast<ImagePreviewer*>(make_file_previewer(browsePalettes).get()), nullptr);
  EXPECT_NE(dynamic_cast<MusicPreviewer*>(make_file_previewer(browseMusic).get()), nullptr);
}

}  // namespace
