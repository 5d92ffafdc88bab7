// The file browser as a modal screen in process: it draws on 32-bit pages,
// and gives back the game's page depth and the contents of pages 2 and 3
// (which switching the depth back would clear) when it goes; a relisting on
// a drive that cannot be read leaves its alert in the info box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "fixtures/lumps.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/browse_listing.h"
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

}  // namespace
