// The file browser as a modal screen in process: it draws on 32-bit pages,
// and gives back the game's page depth and the contents of pages 2 and 3
// (which switching the depth back would clear) when it goes.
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

namespace {

constexpr int kEsc = 1;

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

}  // namespace
