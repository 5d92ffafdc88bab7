// Backslash escapes of author-edited text files.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "core/textcodes.h"

namespace {

// Word 0 of the game font is its type: 1 Latin-1, anything else 7-bit ASCII.
bool latin1_font() { return !game_font_bits.empty() && game_font_bits[0] == 1; }

// Bytes 127 to 160 fail for either font type. Control characters below 32 pass here, so the caller
// has to test for them itself.
bool printable_in_font(unsigned char c, bool latin1) {
  if (c < 127) return true;
  return latin1 && c > 160;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

constexpr int cancel_control = -9;

}  // namespace

// Works as a small state machine over the characters: mode 0 is plain text, mode 1 follows a
// backslash, and mode 2 collects the three digits of a numeric escape.
std::string decode_backslash_codes(const std::string& text, const std::string& context,
                                   bool& warn) {
  const bool latin1 = latin1_font();
  std::string result;
  std::string digits;
  bool font_lacks_chars = false;
  int mode = 0;
  for (char ch : text) {
    unsigned char c = (unsigned char)ch;
    if (mode == 0) {
      if (ch == '\\') {
        mode = 1;
      } else if (ch == '\t') {
        // A tab fills up to the next multiple of 4, counted from the start of the decoded text:
        // after 5 characters it adds 3 spaces, after 8 it adds 4.
        result.append(4 - result.size() % 4, ' ');
      } else {
        // The character is only reported; it still goes into the result below.
        if (!printable_in_font(c, latin1) || (c < 32 && ch != '\n')) {
          debugline("decode_backslash_codes: found nonprintable char " + std::to_string(c));
          font_lacks_chars = true;
        }
        result += ch;
      }
    } else if (mode == 1) {
      mode = 0;
      switch (ch) {
        case '\\': result += '\\'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case '0':
        case '1':
        case '2':
          digits.assign(1, ch);
          mode = 2;
          break;
        // An unknown escape such as "\q", or "\7", stays as written with its backslash, and
        // nothing is reported.
        default:
          result += '\\';
          result += ch;
      }
    } else {
      if (ch >= '0' && ch <= '9') {
        digits += ch;
        if (digits.size() == 3) {
          // The digits are read as decimal even with a leading zero, so "\065" gives character 65,
          // "A".
          int code = std::stoi(digits);
          if (code > 255)
            warn_and_wait(context + " Bogus backslash ascii escape code (larger than 255) in string " +
                          quoted(text));
          else
            result += char(code);
          mode = 0;
        }
      } else {
        // The character that broke the escape is dropped with the digits and not looked at again:
        // "\12x" adds nothing.
        warn_and_wait(context + " Bogus backslash ascii escape code in string " + quoted(text));
        mode = 0;
      }
    }
  }
  // The text ended inside an escape: mode 1 means a lone backslash, mode 2 fewer than three
  // digits. Neither reaches the result.
  if (mode != 0)
    warn_and_wait(context + " Bogus backslash code (mode=" + std::to_string(mode) +
                  ") at end of string " + quoted(text));
  if (font_lacks_chars && warn) {
    std::string message =
        context +
        " This string contains characters which apparently aren't in your font. Maybe your text "
        "editor saved the file using the wrong encoding? Expected " +
        (latin1 ? "Latin-1" : "7-bit ASCII") + ". (Press ESC to skip warnings)\n\n" + text;
    debug(message);
    notification(message);
    if (keyval(cancel_control) > 0) warn = false;
  }
  return result;
}
