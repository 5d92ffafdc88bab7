// The file browser as a modal screen in process: it draws on 32-bit pages,
// and gives back the game's page depth and the contents of pages 2 and 3
// (which switching the depth back would clear) when it goes; a relisting on
// a drive that cannot be read leaves its alert in the info box; one click on
// a game's row picks that game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/browse_listing.h"
#include "menus/browse_state.h"
#include "menus/menu_state.h"
#include "storage/folders.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/menus_state_hooks.h"
#include "support/screen_text.h"

namespace {

constexpr int kEsc = 1, kCtrl = 29, kH = 35;

TEST(BrowseScreen, DrawsIn32BitsAndGivesBackTheDepthAndPagesTwoAndThree) {
  test_support::HeadlessScreen screen;
  fixtures::TempDir dir{"qnd_browse_screen"};
  get_default_game_font(game_font_bits);
  setfont(game_font_bits);
  for (int p : {2, 3}) {
    ASSERT_NE(vpage_frame(p), nullptr) << p;
    frame_clear(vpage_frame(p), uint8_t(40 + p));
  }
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  std::string where = dir.path() + "/";
  EXPECT_EQ(browse(browseAny, where, "*.txt", "", false, true), "") << "cancelled";
  EXPECT_EQ(headless_last_page().format, 1) << "the browser's frames were 32-bit";
  EXPECT_EQ(vpage_bitdepth, 8) << "the pages are 8-bit again";
  for (int p : {2, 3}) {
    Frame* page = vpage_frame(p);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->surf, nullptr);
    EXPECT_EQ(page->image[size_t(page->pitch) * 100 + 160], 40 + p) << "page " << p << " kept";
  }
  EXPECT_NE(fonts[0], nullptr) << "the game's font is back";
}

// The drive is readable for the first listing only.
int volume_asks = 0;
bool readable_once(const std::string&) { return ++volume_asks == 1; }

// The last page the browser presented, as colours.
RgbPicture last_page() {
  const HeadlessPage& page = headless_last_page();
  RgbPicture pic;
  pic.w = page.width;
  pic.h = page.height;
  pic.bits = 32;
  for (uint32_t px : page.pixels32) pic.px.push_back(px & 0xFFFFFF);
  return pic;
}

TEST(BrowseScreen, ARelistingOnAnUnreadableDriveKeepsItsAlert) {
  test_support::HeadlessScreen screen;
  fixtures::TempDir dir{"qnd_browse_unreadable"};
  get_default_game_font(game_font_bits);
  setfont(game_font_bits);
  setpal(master_palette);   // the colours a 32-bit page is drawn in
  volume_asks = 0;
  set_browse_volume_test(readable_once);
  const test_support::EveryFramePresented every_frame;
  headless_queue_idle(2);
  // Ctrl+H relists (showing hidden files): the drive is gone by then.
  headless_queue_step({{kCtrl, true}});
  headless_queue_step({{kH, true}, {kH, false}});
  headless_queue_step({{kCtrl, false}});
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  std::string where = dir.path() + "/";
  EXPECT_EQ(browse(browseAny, where, "*.txt", "", false, true), "");
  set_browse_volume_test(nullptr);
  EXPECT_GE(volume_asks, 2) << "listed again";
  EXPECT_FALSE(test_support::find_text(last_page(), "Disk not readable").empty()) << "the alert stays";
}

// A click selects the row it presses on and the release over that same row
// activates it: one click on a game that the cursor is not on starts it.
TEST(BrowseScreen, OneClickOnAGamesRowPicksThatGame) {
  test_support::HeadlessScreen screen;
  fixtures::TempDir dir{"qnd_browse_click"};
  const std::string saved_tmp = tmpdir;
  tmpdir = dir.path() + "/tmp/";
  makedir(tmpdir);
  makedir(dir.at("games"));
  get_default_game_font(game_font_bits);
  setfont(game_font_bits);
  for (const auto& [file, title] : {std::pair{"c.rpg", "Cave"}, {"a.rpg", "Amber"}, {"b.rpg", "Brook"}}) {
    fixtures::GameData game = fixtures::current_game_data();
    game.long_name = title;
    ASSERT_TRUE(fixtures::write_game_rpg(dir.at(std::string("games/") + file), game));
  }
  // Where the rows are: the listing the browser makes of the folder.
  BrowserState state;
  state.mode = browseGames;
  state.is_game_browser = true;
  state.nowdir = dir.at("games") + "/";
  std::vector<BrowseMenuEntry> entries;
  build_listing(entries, state);
  int brook = -1;
  for (int i = 0; i <= state.menu.last; ++i)
    if (entries[size_t(i)].caption == "Brook") brook = i;
  ASSERT_GE(brook, 0);
  ASSERT_EQ(entries[size_t(state.menu.pt)].caption, "Amber") << "the cursor starts on the first game";
  ASSERT_LE(brook, 15) << "the row is on the first page";

  engine_screen_count = 0;   // the browser turns mouse menus on itself
  headless_queue_idle(2);
  const int32_t y = 20 + 9 * brook + 4;
  headless_queue_mouse(40, y, 1);
  headless_queue_mouse(40, y, 0);
  headless_queue_idle(2);
  headless_queue_press(kEsc);
  std::string where = dir.at("games") + "/";
  EXPECT_EQ(browse(browseGames, where, "", "", false, true), dir.at("games") + "/b.rpg");
  EXPECT_GT(headless_queued_steps(), 0) << "the release started it, before the Esc";
  tmpdir = saved_tmp;
}

}  // namespace
