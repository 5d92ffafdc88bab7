// Numbers and durations as text, and the floating-point editing field driven
// by scripted input.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "core/debuglog.h"
#include "core/numformat.h"
#include "core/strutil.h"
#include "support/core_state_hooks.h"

namespace {

TEST(NumFormat, SignificantDigits) {
  struct Case {
    double value;
    int digits;
    std::string expected;
  } cases[] = {
      {1234.5678, 3, "1235"},        // integer digits are never cut
      {0.012345, 3, "0.012"},        // at most `digits` decimals
      {123456789, 3, "1.23e+08"},    // the printf form once d < -4
      {1234567, 3, "1234567"},       // d = -4: still the plain form
      {12345678, 3, "1.23e+07"},
      {1.5, 3, "1.5"},
      {2.0, 3, "2"},                 // no trailing point
      {-0.25, 2, "-0.25"},
      {0, 3, "0"},
      {-0.0001, 2, "0"},             // rounds to zero without a stray sign
      {99.96, 3, "100"},             // one decimal needed, and it rounds up
      {0.5, 1, "0.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_significant(c.value, c.digits), c.expected) << c.value << " / " << c.digits;
}

TEST(NumFormat, FixedDecimals) {
  struct Case {
    double value;
    int decimals;
    std::string expected;
  } cases[] = {
      {2.5, 2, "2.50"}, {0.25, 0, "0"},     {-3, 0, "-3"},     {-0.4, 0, "0"},
      {2.5, 0, "2"},    {3.5, 0, "4"},      {0.05, 2, "0.05"}, {-0.05, 2, "-0.05"},
      {123.456, 1, "123.5"}, {7, 3, "7.000"}, {1e30, 0, "9200000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_fixed_decimals(c.value, c.decimals), c.expected) << c.value << " / " << c.decimals;
}

TEST(NumFormat, PercentAndPrice) {
  double half = 0.5;
  float third = 1.0f / 3;
  EXPECT_EQ(format_percent(&half, 3), "50%");
  EXPECT_EQ(format_percent(nullptr, 3), "");
  EXPECT_EQ(format_percent_alt(&third, 3), "33.3%");
  EXPECT_EQ(format_percent_alt(nullptr, 3), "");
  // Without the game's global texts the unit is "$", written in front.
  EXPECT_EQ(price_text("20"), "$20");
  EXPECT_EQ(price_text("#"), "$#");   // inserted text is never replaced again

  int32_t colour = 5;
  std::string text = "find the Cat in the cat flap";
  EXPECT_EQ(replace_substring_callback(text, "cat", highlight_match_callback, &colour, -1, true), 2);
  EXPECT_EQ(text, "find the ${KB5}Cat${KB-1} in the ${KB5}cat${KB-1} flap");
}

TEST(NumFormat, NoCommaUnderAnyLocale) {
  // Formatting reads LC_NUMERIC; the program keeps it "C", and so must we.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(format_significant(1.25, 3), "1.25");
  EXPECT_EQ(format_fixed_decimals(1.25, 2), "1.25");
}

TEST(NumFormat, Durations) {
  struct Case {
    int32_t seconds;
    std::string pattern, expected;
  } cases[] = {
      {3725, "%H:%M:%S", "01:02:05"},
      {36000, "%H", "10"},
      {35999, "%H", "09"},
      {3725, "%h", "1"},
      {3725, "%m", "62"},
      {3725, "%s", "3725"},
      {65, " %m: %S", " 1: 05"},
      {5, "100%% %x%S", "100% 05"},   // an unknown code vanishes with its "%"
      {5, "end%", "end"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(seconds2str(c.seconds, c.pattern), c.expected) << c.seconds << " " << c.pattern;
}

double fixed_clock() { return 1012.25; }

TEST(NumFormat, TimePrefix) {
  reset_debug_log_state();
  program_start_time = 0;
  EXPECT_EQ(get_time_prefix(), "");
  set_debug_clock_for_tests(fixed_clock);
  program_start_time = 1000;
  EXPECT_EQ(get_time_prefix(), "12.2  ");   // "%4.1f  ", and 12.25 is held as a binary half
  program_start_time = 1011;
  EXPECT_EQ(get_time_prefix(), " 1.2  ");
  set_debug_clock_for_tests(nullptr);
  reset_debug_log_state();
}

// ---- The editing field ----

class ValueGrabber : public ::testing::Test {
 protected:
  void SetUp() override { reset_value_grabber_state(); }
  void TearDown() override { reset_value_grabber_state(); }

  // One tick with the given input; returns the grabber's answer.
  bool tick(const ValueGrabberInput& in, bool percent = false, bool wrap = false,
            double lo = -100, double hi = 100) {
    return float_value_grabber_with_input(value, text, lo, hi, 3, false, percent, wrap, in);
  }
  static ValueGrabberInput typed(const std::string& chars) {
    ValueGrabberInput in;
    in.typed = chars;
    return in;
  }
  double value = 1.5;
  std::string text;
};

TEST_F(ValueGrabber, TypingAndSign) {
  EXPECT_FALSE(tick({}));
  EXPECT_EQ(text, "1.5");
  EXPECT_TRUE(tick(typed("7")));
  EXPECT_EQ(text, "1.57");
  EXPECT_DOUBLE_EQ(value, 1.57);
  ValueGrabberInput minus;
  minus.minus = true;
  EXPECT_TRUE(tick(minus));
  EXPECT_DOUBLE_EQ(value, -1.57);
  EXPECT_EQ(text, "-1.57");
  EXPECT_FALSE(tick({}));   // the sign stays in the text on quiet ticks
  EXPECT_EQ(text, "-1.57");
  ValueGrabberInput plus;
  plus.plus = true;
  EXPECT_TRUE(tick(plus));
  EXPECT_EQ(text, "1.57");
}

TEST_F(ValueGrabber, TextIsTidied) {
  EXPECT_TRUE(tick(typed("2.5.1")));   // only the first "." is kept, decimals cut
  EXPECT_EQ(text, "1.52");
  ValueGrabberInput back;
  back.backspace = true;
  tick(back);
  tick(back);
  tick(back);
  EXPECT_EQ(text, "1");
  tick(back);
  EXPECT_EQ(text, "0");
  EXPECT_EQ(value, 0);
  tick(typed("07"));     // leading zeros go
  EXPECT_EQ(text, "7");
  EXPECT_EQ(value, 7);
  tick(back);
  tick(typed(".25"));    // but a bare point gets its zero
  EXPECT_EQ(text, "0.25");
  tick(typed("x%-"));    // only digits and "." are typed
  EXPECT_EQ(text, "0.25");
}

TEST_F(ValueGrabber, MinusOnZeroWaitsForADigit) {
  value = 0;
  ValueGrabberInput minus;
  minus.minus = true;
  tick(minus);
  EXPECT_TRUE(value_grabber_minus_on_zero());
  EXPECT_EQ(text, "-0");
  EXPECT_TRUE(tick(typed("4")));
  EXPECT_DOUBLE_EQ(value, -4);
  EXPECT_EQ(text, "-4");
  EXPECT_FALSE(value_grabber_minus_on_zero());
}

TEST_F(ValueGrabber, StepsAndRange) {
  value = 1.5;
  ValueGrabberInput wheel;
  wheel.wheel_notches = 1;   // one step at the typed precision, 0.1
  EXPECT_TRUE(tick(wheel, false, false, 0, 10));
  EXPECT_DOUBLE_EQ(value, 1.6);
  EXPECT_EQ(text, "1.6");

  ValueGrabberInput held;
  held.increase_held = true;
  held.held_steps = [](int code, int limit) { return code == -5 ? limit : 0; };
  value = 9.5;
  text.clear();
  tick(held, false, false, 0, 10);   // many steps without wrapping: clamped
  EXPECT_DOUBLE_EQ(value, 10);
  EXPECT_EQ(text, "10.0");
  held.held_steps = nullptr;         // one step onto the top wraps to the bottom
  value = 9;
  text = "9";
  tick(held, false, true, 0, 10);
  EXPECT_DOUBLE_EQ(value, 0);

  value = 5;
  text.clear();
  tick({}, false, false, 3, 3);      // an empty range holds one value, never NaN
  EXPECT_EQ(value, 3);
}

TEST_F(ValueGrabber, PercentCopyPasteAndFieldIdentity) {
  value = 0.25;
  tick({}, true);
  EXPECT_EQ(text, "25%");
  EXPECT_TRUE(tick(typed(".5"), true));
  EXPECT_DOUBLE_EQ(value, 0.255);
  EXPECT_EQ(text, "25.5%");

  ValueGrabberInput copy;
  copy.copy = true;
  tick(copy, true);
  double other = 0.75;
  std::string other_text;
  float_value_grabber_with_input(other, other_text, 0, 1, 3, false, true, false, {});
  EXPECT_EQ(other_text, "75%");
  ValueGrabberInput paste;
  paste.paste = true;
  EXPECT_TRUE(float_value_grabber_with_input(other, other_text, 0, 1, 3, false, true, false, paste));
  EXPECT_DOUBLE_EQ(other, 0.255);
  EXPECT_EQ(other_text, "25.5%");

  // A caller without its own text shares the edit text, until the field changes.
  std::string no_text;
  float_value_grabber_with_input(other, no_text, 0, 1, 3, false, true, false, {});
  EXPECT_EQ(no_text, "25.5%");
  reset_value_grabber_typing();
  no_text.clear();
  double third = 0.5;
  float_value_grabber_with_input(third, no_text, 0, 1, 3, false, true, false, {});
  EXPECT_EQ(no_text, "50%");
}

TEST_F(ValueGrabber, ReportsTextChangesWhenAsked) {
  value = 2;
  text = "2";
  ValueGrabberInput point = typed(".");
  EXPECT_FALSE(float_value_grabber_with_input(value, text, 0, 10, 3, false, false, false, point));
  EXPECT_EQ(text, "2.");
  ValueGrabberInput zero = typed("0");
  EXPECT_TRUE(float_value_grabber_with_input(value, text, 0, 10, 3, true, false, false, zero));
  EXPECT_EQ(text, "2.0");
}

}  // namespace
