// Typed text: native text input or key presses, and the clipboard chords.
#include "backends/textinput.h"

#include <cstdlib>

#include "backends/display_startup.h"
#include "backends/input_queries.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/utf8.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"

int32_t text_warned = 0;

namespace {

constexpr int kTableKeys = 54;

// The 47 keys that carry a character, in the order the Alt rows count.
constexpr int kCharKeys[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37,
                             38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
constexpr char kPlain[] = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
constexpr char kShifted[] = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
static_assert(sizeof kPlain - 1 == 47 && sizeof kShifted - 1 == 47);

struct KeyTextTable {
  unsigned char rows[4][kTableKeys] = {};
  KeyTextTable() {
    for (int i = 0; i < 47; ++i) {
      int key = kCharKeys[i];
      rows[0][key] = static_cast<unsigned char>(kPlain[i]);
      rows[1][key] = static_cast<unsigned char>(kShifted[i]);
      rows[2][key] = static_cast<unsigned char>(130 + i);
      rows[3][key] = static_cast<unsigned char>(177 + i);
    }
  }
};
const KeyTextTable keytext_table;

// Scancodes 104..116; 0 = none.
constexpr char numpad_text[13] = {'7', '8', '9', 0, '4', '5', '6', 0, '1', '2', '3', '0', '.'};

int real_bits(int code) { return player_keyval(code, 0, nullptr, 0, 0, true, true); }
bool held(int code) { return real_bits(code) & 1; }
bool pressed(int code) { return real_bits(code) > 1; }

bool is_letter_key(int key) {
  return (key >= 16 && key <= 25) || (key >= 30 && key <= 38) || (key >= 44 && key <= 50);
}

// The native buffer's characters as game text; `limit` is the highest code
// above 127 the font cannot draw.
std::string native_to_game_text(const char16_t* buffer, int n, int limit) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    char16_t ch = buffer[i];
    if (ch > 255) {
      // Function-key codes some systems deliver as text.
      if (ch == 0x130 || (ch >= 0xF700 && ch <= 0xF746)) continue;
      out += '?';
    } else if (ch == 127 || ch < 32) {
      continue;
    } else if (ch > 127 && ch <= limit) {
      out += '?';
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace

std::string keys_to_inputtext() {
  if (held(scCtrl)) return "";
  const int shift = held(scShift) ? 1 : 0;
  const int alt = held(scAlt) ? 1 : 0;
  const int state = shift + 2 * alt;
  const bool caps = held(scCapsLock);
  std::string text;
  for (int key = 0; key < kTableKeys; ++key) {
    int row = state;
    if (!alt && caps && is_letter_key(key)) row = 1 - shift;
    unsigned char ch = keytext_table.rows[row][key];
    if (ch && pressed(key)) text += static_cast<char>(ch);
  }
  if (pressed(scSpace)) text += ' ';
  if (held(scShift) != held(scNumLock)) {
    if (pressed(55)) text += '*';
    if (pressed(74)) text += '-';
    if (pressed(78)) text += '+';
    if (pressed(102) && gfxbackend != "fb") text += '/';
    for (int key = 104; key <= 116; ++key)
      if (numpad_text[key - 104] && pressed(key)) text += numpad_text[key - 104];
  }
  return text;
}

std::string update_inputtext() {
  if (native_text_input_disabled) return keys_to_inputtext();
  // The back end is told 64 bytes: at most 31 characters and the end mark a
  // tick, the rest waits for the next ticks.
  constexpr int32_t kNativeTextBytes = 64;
  char16_t buffer[64] = {};
  if (io_textinput) io_textinput(buffer, kNativeTextBytes);
  int n = 0;
  bool beyond_ascii = false;
  while (n < 64 && buffer[n]) beyond_ascii |= buffer[n++] > 127;
  // Plain ASCII typing comes from key presses (with the engine's repeat);
  // native text when it brings more, or with Alt held (AltGr combinations).
  if ((n == 0 || !beyond_ascii) && !held(scAlt)) return keys_to_inputtext();
  if (!io_textinput) return keys_to_inputtext();
  const int limit = get_font_type(game_font_bits) == 1 ? 160 : 255;
  return native_to_game_text(buffer, n, limit);
}

std::string getinputtext() {
  if (replay_running()) return replay_input.kb.inputtext;
  if (!native_text_input_disabled) {
    const bool off = textinput_enabled == 0;
    if (off && text_warned) debugline("getinputtext: not enabled");
    text_warned = off ? -1 : 0;
  }
  return real_input.kb.inputtext;
}

bool paste_keychord() {
  return (keyval(scShift) > 0 && keyval(scInsert) > 1) || (keyval(scCtrl) > 0 && keyval(47) > 1);
}

std::string latin1_to_utf8(const std::string& text) {
  std::string out;
  char buf[4];
  for (unsigned char c : text) out.append(buf, utf8_encode(buf, c));
  return out;
}

void process_clipboard_chords(std::string& text, std::string& store) {
  if (copy_keychord()) {
    store = text;
    io_set_clipboard_text(latin1_to_utf8(text).c_str());
  }
  if (paste_keychord()) {
    if (char* clip = io_get_clipboard_text()) {
      // Invalid UTF-8 is logged by the conversion and pasted as it came.
      if (clip[0]) store = utf8_to_latin1(clip);
      std::free(clip);
    }
    text = store;
  }
}

