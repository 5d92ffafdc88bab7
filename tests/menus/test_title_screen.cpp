// The title screen: the game's caption along the bottom of the page in the
// text colour, until a key is pressed.
#include <gtest/gtest.h>

#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/general_settings.h"
#include "gfx/palette.h"
#include "menus/support_input.h"
#include "menus/title_screen.h"
#include "storage/reload.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"

namespace {

constexpr int kEnter = 28;
constexpr uint8_t kMenuItem = 60, kText = 90;

class TitleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    uilook[1] = kMenuItem;
    uilook[13] = kText;
    saved_gen_ = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    gen[1] = 0;
    gen[2] = 0;   // no title music
    close_general_reld();
  }
  void TearDown() override {
    close_general_reld();
    gen = saved_gen_;
  }
  std::vector<int32_t> saved_gen_;
  test_support::HeadlessScreen screen_;
};

TEST_F(TitleScreen, TheCaptionIsDrawnInTheTextColourAlongTheBottom) {
  Reload::Node* text = Reload::Ext::NodeByPath(get_general_reld(), "/title_options/titletext", true);
  Reload::SetContentString(text, "WELCOME");
  headless_queue_step({});   // the input refresh before the first frame
  headless_queue_step({});
  headless_queue_press(kEnter);
  const int presents_before = headless_present_count();
  EXPECT_TRUE(title_screen());
  ASSERT_EQ(headless_present_count() - presents_before, 1);
  int text_pixels = 0, menu_item_pixels = 0, lowest = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int c = headless_pixel_index(x, y);
      text_pixels += c == kText;
      menu_item_pixels += c == kMenuItem;
      if (c == kText) {
        EXPECT_GE(y, 180) << "only the caption, at the bottom";
        lowest = y;
      }
    }
  EXPECT_GT(text_pixels, 20);
  EXPECT_EQ(menu_item_pixels, 0);
  EXPECT_GE(lowest, 192) << "the caption sits on the page's bottom edge";
  // The caption begins 8 pixels from the left edge.
  for (int y = 180; y < 200; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_NE(headless_pixel_index(x, y), kText) << x << "," << y;
}

}  // namespace
