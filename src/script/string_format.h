// Texts of the string commands: number padding and the % codes of
// format_string, built by hand so that no script text or width ever reaches
// a printf format; and the one place where string slots change, which keeps
// every slot within the extra arrays' limit of 5 000 000 bytes.
#pragma once
#include <cstdint>
#include <string>

constexpr int64_t max_plotstring_length = 5000000;

// number in decimal, padded to |width| characters: on the left (with zeros
// after the sign when zero_pad) for a positive width, with spaces on the
// right for a negative one. At most max_length characters are made.
std::string pad_number(int32_t number, int64_t width, bool zero_pad,
                       int64_t max_length = max_plotstring_length);
// The 32 bits in binary without leading zeros, each full group of 8 digits
// counted from the right preceded by a space.
std::string binary_text(uint32_t value);
std::string hex_text(uint32_t value);
std::string octal_text(uint32_t value);

// The text of the running command's format (argument 1, a string id) with
// the values of arguments 2 onward; the command has checked arguments 0 and
// 1 as string ids.
std::string format_string();

// Sets or extends the text of string slot id; what would pass the limit is
// reported (level 5) and cut.
void set_plotstring_text(int32_t id, std::string text);
void append_plotstring_text(int32_t id, const std::string& more);
