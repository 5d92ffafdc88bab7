// The bit-set editor driven by keys: inverted options, headings skipped,
// hidden rows, confirming and cancelling, and what is drawn for a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/palette.h"
#include "menus/bitset_menu.h"
#include "menus/support_input.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

class Bitsets : public ::testing::Test {
 protected:
  // Text input on as well.
  void SetUp() override { input_reset(); }
  // Opening the editor reads one tick of input first.
  int run(const std::vector<int>& keys, int32_t& cursor, bool return_on_change = true) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
    return bitset_menu(bits, 0, items, "", cursor, return_on_change);
  }
  std::vector<BitsetItem> items{{0, "!Inverted"}, {1, "Plain"}, {-1, "Heading"},
                                {2, "##Secret"},  {3, "#One hash"}};
  std::vector<int32_t> bits = std::vector<int32_t>(2, 0);
  test_support::HeadlessScreen screen;
};

TEST_F(Bitsets, KeysSetClearAndToggle) {
  int32_t cursor = -1;
  EXPECT_EQ(run({kDown, kLeft}, cursor), 2) << "left is off: an inverted bit is set";
  EXPECT_EQ(bits[0], 0b1);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(run({kDown, kRight}, cursor), 2);
  EXPECT_EQ(bits[0], 0b11);
  EXPECT_EQ(run({kEnter}, cursor), 2) << "confirming toggles";
  EXPECT_EQ(bits[0], 0b01);
  // Down from "Plain" skips the heading and the hidden row.
  EXPECT_EQ(run({kDown, kRight}, cursor), 2);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(bits[0], 0b1001);
  EXPECT_EQ(run({kEsc}, cursor), 0);
  cursor = 0;
  EXPECT_EQ(run({kUp, kEnter}, cursor), 1) << "the back row";
  EXPECT_EQ(cursor, -1);
}

TEST_F(Bitsets, HiddenRowsOnlyWhenAsked) {
  int32_t cursor = 1;
  headless_queue_step({});
  for (int k : {kDown, kRight}) headless_queue_press(k);
  EXPECT_EQ(bitset_menu(bits, 0, items, "", cursor, true, "", "Back", false, true), 2);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(bits[0], 0b100) << "the hidden row's bit";
}

TEST_F(Bitsets, AnInvertedClearBitIsDrawnOn) {
  int32_t cursor = -1;
  headless_queue_step({});
  headless_queue_step({});
  headless_queue_press(kEsc);
  EXPECT_EQ(run({}, cursor, false), 0);
  // Row 0 is the second row, 4 + one row pitch down; its circle at x 8 is
  // filled in "Selected" (the editor may show 32-bit pages: colours).
  const RGBcolor want = master_palette[uilook[3]];
  const uint32_t rgb = uint32_t(want.r) << 16 | uint32_t(want.g) << 8 | want.b;
  bool filled = false;
  for (int y = 12; y <= 20; ++y) filled |= headless_pixel_rgb(8, y) == rgb;
  EXPECT_TRUE(filled);
}

TEST_F(Bitsets, NamesAndThePreferenceWords) {
  std::vector<int32_t> words(2, 0);
  int32_t cursor = -1;
  headless_queue_step({});
  for (int k : {kDown, kDown, kRight}) headless_queue_press(k);
  // Empty names are not rows: the second row is bit 17.
  std::vector<std::string> names(18);
  names[0] = "Zero";
  names[17] = "Seventeen";
  EXPECT_EQ(bitset_menu(words, 0, names, "", cursor, true), 2);
  EXPECT_EQ(words[1], 0b10);

  std::vector<int32_t> saved = gen;
  gen.assign(300, 0);
  headless_queue_step({});
  for (int k : {kDown, kDown, kRight, kEsc}) headless_queue_press(k);
  general_bitsets_menu(names, "");
  EXPECT_EQ(gen[177], 0b10) << "bit 17 is bit 1 of the second preference word";
  gen = saved;
}

}  // namespace
