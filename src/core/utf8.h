// UTF-8 primitives and the conversion of outside text (clipboard, native text
// input) into the game's 8-bit text. Game text is one byte per character;
// Latin-1 for fonts of that type. A base letter followed by a combining mark
// is folded into its precomposed character where one exists below U+0500.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Bytes needed for a code point: 1..4, or 0 above U+10FFFF.
int utf8_char_length(uint32_t code_point);
// Writes the 1..4 bytes of the code point to `out` (room for 4) and returns
// how many; 0 and nothing written above U+10FFFF.
int utf8_encode(char* out, uint32_t code_point);
// Characters in a zero-terminated text; -1 when the text ends inside a
// character; -(n + 2) when an invalid byte follows n complete characters;
// 0 for a null text. Overlong forms, surrogates and values above U+10FFFF
// are invalid.
int utf8_length(const char* text);
// Characters that start within `byte_count` bytes, and the byte offset after
// `char_count` characters. Both measure by lead and continuation bytes only
// and check nothing, so only valid UTF-8 is measured correctly.
int utf8_count_chars(const char* bytes, int byte_count);
int utf8_skip_chars(const char* bytes, int char_count);
// The text as 16-bit units (code points above U+FFFF become "?"); nothing when
// the text is not valid UTF-8. A null text gives an empty result.
std::optional<std::u16string> utf8_decode_utf16(const char* text);
// Each unit on its own as 1..3 bytes (surrogate pairs are not joined); a count
// of 0 or less gives "".
std::string utf16_to_utf8(const char16_t* units, int count);
// Composes (base, mark) pairs of a zero-terminated input into `output` of
// `capacity` units, zero-terminated; returns the units written before the
// terminator. A composed character is never composed again.
int compose_utf16(const char16_t* input, char16_t* output, int capacity);
// The same into bytes: characters below 256 as themselves, others as "?".
int compose_to_8bit(const char16_t* input, char* output, int capacity);
// UTF-8 to 8-bit game text. Invalid UTF-8 is logged ("utf8_length(...)
// failed", an error-counted line) and returned unchanged.
std::string utf8_to_8bit(const std::string& text);
// The name the clipboard code uses for the same conversion.
inline std::string utf8_to_latin1(const std::string& text) { return utf8_to_8bit(text); }
