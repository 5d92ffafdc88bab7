// The integer editor: typing digits and signs, Backspace and Delete, the
// more/less keys with steps and wrapping; and the question prompts' choices.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/needs_menus.h"
#include "menus/support_input.h"
#include "menus/value_editors.h"

namespace {

constexpr int kMinus = 12, kPlus = 13, kBackspace = 14, kDelete = 83, kRight = 77;
constexpr int k0 = 11, k4 = 5, k5 = 6, k7 = 8, k9 = 10;

class IntEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    reset_value_editor_typing();
  }
  void TearDown() override { input_reset(); }
};

TEST_F(IntEditor, TypingTable) {
  struct Case {
    int32_t min, max, start;
    std::vector<std::vector<int>> ticks;   // keys pressed, one tick each
    int32_t want;
  };
  const Case cases[] = {
      {-10, 10, 0, {{kMinus}, {k5}}, -5},
      {-10, 10, 0, {{k5}, {kMinus}}, -5},
      {-10, 10, -5, {{kMinus}}, 5},
      {-10, 10, -5, {{kPlus}}, 5},
      {-10, 10, 5, {{kPlus}}, 5},
      {-100, 0, 0, {{k4}}, -4},
      {0, 255, 25, {{kBackspace}}, 2},
      {0, 255, 25, {{kBackspace}, {k7}}, 27},
      {0, 255, 25, {{kDelete}}, 0},
      {0, 255, 25, {{k9}, {k9}}, 255},          // typed past the range: clamped
      {-50, -10, -20, {{kDelete}}, -10},        // Delete in a negative range
      {0, 100, 1, {{k0}}, 10},
  };
  for (const Case& c : cases) {
    reset_value_editor_typing();
    int32_t value = c.start;
    for (const auto& keys : c.ticks) {
      input_tick({});
      for (int k : keys) input_tick({k});
      int_value_grabber(value, c.min, c.max);
    }
    EXPECT_EQ(value, c.want) << "range " << c.min << ".." << c.max << " from " << c.start;
  }
}

TEST_F(IntEditor, MoreKeyStepsAndWraps) {
  int32_t value = 12;
  input_tick({kRight});
  EXPECT_TRUE(int_value_grabber(value, 0, 100, -4, -5, false, true, true, 1, 5, false));
  EXPECT_EQ(value, 17);
  value = 9;
  input_tick({kRight});
  int_value_grabber(value, 1, 9, -4, -5, false, true, true, 1, 1, true);
  EXPECT_EQ(value, 1);
  // A step below 1 counts as 1 rather than stalling the field.
  value = 3;
  input_tick({kRight});
  int_value_grabber(value, 0, 10, -4, -5, false, true, true, 1, 0, false);
  EXPECT_EQ(value, 4);
}

TEST_F(IntEditor, ResultModesAndOutOfRangeValues) {
  int32_t value = 5;
  input_tick({k5});
  // On 5, typing 5 gives 55 clamped to 9: changed.
  EXPECT_TRUE(int_value_grabber(value, 0, 9));
  EXPECT_EQ(value, 9);
  // Nothing pressed: without autoclamp an out-of-range value stays.
  value = 50;
  input_tick({});
  EXPECT_FALSE(int_value_grabber(value, 0, 9, -4, -5, false, true, false));
  EXPECT_EQ(value, 50);
  // Delete acts: input reported even when the value was already 0.
  value = 0;
  input_tick({kDelete});
  EXPECT_TRUE(int_value_grabber(value, 0, 9, -4, -5, true));
}

}  // namespace
