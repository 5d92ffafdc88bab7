// Numbers and durations as text, the debug log's time prefix, the frame tick
// count, and the editing field for typed or stepped floating-point values.
// Every decimal point written here is "." (LC_NUMERIC stays "C").
#pragma once
#include <cstdint>
#include <string>

// As many decimals as `digits` significant digits need, never cutting integer
// digits and without trailing zeros or point (1234.5678, 3 -> "1235").
std::string format_significant(double value, int digits);
// Rounded to exactly `decimals` decimals, halves to even (2.5, 2 -> "2.50").
std::string format_fixed_decimals(double value, int decimals);
// format_significant(value x 100, digits) + "%"; a null value gives "".
std::string format_percent(const double* value, int digits);
std::string format_percent_alt(const float* value, int digits);

// The amount text in the game's money format (global texts 32 and 330).
std::string price_text(const std::string& amount);
// "${KB" + colour + "}" + match + "${KB-1}"; `colour` points to an int32_t.
// Made to be passed to replace_substring_callback.
std::string highlight_match_callback(const std::string& match, void* colour);

// Codes: %H hours (two digits under ten hours), %h hours, %M minute part,
// %m total minutes, %S second part, %s total seconds, %% "%"; any other
// character after "%" vanishes with it.
std::string seconds2str(int32_t seconds, const std::string& pattern);

// "%4.1f  " of the seconds since the debug log's start, "" before it.
std::string get_time_prefix();
// get_tickcount, the frame counter, is the back ends' (core/needs_backends.h).

// Per-frame editing of a value through its text (typing, Backspace, minus and
// plus, copy and paste, wheel and left/right steps). The scale is 100 in
// percent mode. Returns true when the value changed (or, with
// report_text_changes, when the text changed).
bool float_value_grabber(double& value, std::string& text, double minimum, double maximum,
                         int digits, bool report_text_changes = false, bool percent = false,
                         bool wrap = false);
bool single_value_grabber(float& value, std::string& text, double minimum, double maximum,
                          int digits, bool report_text_changes = false, bool percent = false,
                          bool wrap = false);

// This tick's input as the editing field sees it. float_value_grabber fills it
// from the back ends; tests and scripted editors may hand one in directly.
struct ValueGrabberInput {
  std::string typed;          // text typed this tick
  bool backspace = false;     // Backspace new press or repeat
  bool copy = false;          // the copy key chord
  bool paste = false;         // 97 held + Insert, or Ctrl held + V
  bool minus = false;         // minus or keypad minus, new press or repeat
  bool plus = false;          // plus or keypad plus, new press or repeat
  int wheel_notches = 0;      // 0 when the wheel did not move
  bool decrease_held = false; // control code -4
  bool increase_held = false; // control code -5
  // Steps a held decrease (-4) or increase (-5) key makes this tick, at most
  // `limit`; null counts one step per tick.
  int (*held_steps)(int code, int limit) = nullptr;
};
ValueGrabberInput read_value_grabber_input();
bool float_value_grabber_with_input(double& value, std::string& text, double minimum,
                                    double maximum, int digits, bool report_text_changes,
                                    bool percent, bool wrap, const ValueGrabberInput& input);

// Forgets which value was being edited and its edit text, so the next call
// starts from the value itself.
void reset_value_grabber_typing();
// The minus-on-zero flag shared with the integer editing field: a minus typed
// while the value is 0 is remembered until a digit makes the value non-zero.
bool& value_grabber_minus_on_zero();
