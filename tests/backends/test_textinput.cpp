// Typed text from key presses and from native text input, getinputtext's
// warning, and the copy and paste chords of text fields.
#include "backends/textinput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "backends/display_startup.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

namespace {

std::u16string native_text;
void fake_textinput(char16_t* buffer, int32_t bytes) {
  size_t n = std::min(native_text.size(), static_cast<size_t>(bytes / 2 - 1));
  std::memcpy(buffer, native_text.data(), n * 2);
  buffer[n] = 0;
  native_text.erase(0, n);
}

class TextInput : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    reset_input_state();
    reset_input_update();
    reset_textinput_state();
    native_text_input_disabled = 0;
    native_text.clear();
    game_font_bits.assign(1024, 0);
  }
  void TearDown() override {
    set_gfxio_defaults();
    reset_input_state();
    game_font_bits.clear();
  }
  // Keys pressed this tick (held with a new press) and keys only held.
  void keys(std::initializer_list<int> pressed, std::initializer_list<int> held = {}) {
    for (int32_t& word : real_input.kb.keys) word = 0;
    for (int k : held) real_input.kb.keys[k] = 1;
    for (int k : pressed) real_input.kb.keys[k] = 7;
  }
};

TEST_F(TextInput, KeyPressesWithShiftCapsAndAlt) {
  struct Case {
    std::initializer_list<int> pressed, held;
    std::string text;
  } cases[] = {
      {{30}, {}, "a"},
      {{30}, {scCapsLock}, "A"},
      {{30}, {scCapsLock, scShift}, "a"},
      {{2}, {scCapsLock}, "1"},                 // Caps Lock turns only letters
      {{2}, {scShift}, "!"},
      {{40, 41, 43}, {scShift}, "\"~|"},
      {{16}, {scAlt}, "\x8E"},                  // Alt+Q: 142
      {{16}, {scAlt, scShift}, "\xBD"},         // Alt+Shift+Q: 189
      {{30, 46}, {scCtrl}, ""},                 // Ctrl: no text
      {{17, 16}, {}, "qw"},                     // scancode order, not pressing order
      {{57, 53}, {}, "/ "},
      {{104}, {scNumLock}, "7"},
      {{104}, {scNumLock, scShift}, ""},        // acts as Home
      {{104, 55}, {scShift}, "*7"},
      {{104}, {}, ""},
  };
  for (const Case& c : cases) {
    keys(c.pressed, c.held);
    EXPECT_EQ(keys_to_inputtext(), c.text) << "case text " << c.text;
  }
  // A key held without a new press or repeat types nothing.
  keys({}, {30});
  EXPECT_EQ(keys_to_inputtext(), "");
}

TEST_F(TextInput, NativeTextOnlyBeyondAsciiOrWithAlt) {
  io_textinput = fake_textinput;
  keys({30});
  native_text = u"a";   // plain ASCII: taken from the key presses instead
  EXPECT_EQ(update_inputtext(), "a");

  game_font_bits[0] = 1;   // a Latin-1 font draws 161..255
  native_text = u"\u00E9x";
  EXPECT_EQ(update_inputtext(), "\xE9x");
  game_font_bits[0] = 0;
  native_text = u"\u00E9x";
  EXPECT_EQ(update_inputtext(), "?x");

  // Characters beyond 8 bits, control characters, DEL and function-key codes.
  native_text = u"\u20AC\u0130\uF700\u007F\u0009\u00A0z";
  game_font_bits[0] = 1;
  EXPECT_EQ(update_inputtext(), "??z");   // U+20AC, then 160 is below the limit

  // With Alt held the native buffer wins even when it is ASCII (AltGr).
  keys({16}, {scAlt});
  native_text = u"@";
  EXPECT_EQ(update_inputtext(), "@");

  native_text_input_disabled = -1;
  keys({30});
  native_text = u"\u00E9";
  EXPECT_EQ(update_inputtext(), "a");
}

// The back end hands over at most 31 characters a tick; what was typed
// beyond that comes in the following ticks.
TEST_F(TextInput, NativeTextComesAtMost31CharactersATick) {
  io_textinput = fake_textinput;
  game_font_bits[0] = 1;   // Latin-1: each typed character is one byte
  keys({});
  native_text = std::u16string(40, u'\u00E9');
  for (size_t expected : {31u, 9u, 0u})
    EXPECT_EQ(update_inputtext(), std::string(expected, '\xE9'));
}

TEST_F(TextInput, GetinputtextWarnsOnTheSecondCallWithoutTextInput) {
  LogCapture log;
  real_input.kb.inputtext = "hi";
  textinput_enabled = 0;
  EXPECT_EQ(getinputtext(), "hi");
  EXPECT_FALSE(log.contains("getinputtext: not enabled"));
  EXPECT_EQ(getinputtext(), "hi");
  EXPECT_EQ(log.count("getinputtext: not enabled"), 1);
  textinput_enabled = 1;
  getinputtext();
  EXPECT_EQ(log.count("getinputtext: not enabled"), 1);
}

std::string clipboard;
char* fake_get_clipboard() {
  char* out = static_cast<char*>(std::malloc(clipboard.size() + 1));
  std::memcpy(out, clipboard.c_str(), clipboard.size() + 1);
  return out;
}
void fake_set_clipboard(const char* text) { clipboard = text; }

TEST_F(TextInput, CopyAndPasteChords) {
  io_get_clipboard_text = fake_get_clipboard;
  io_set_clipboard_text = fake_set_clipboard;
  std::string store, text = "caf\xE9";

  keys({46}, {scCtrl});   // Ctrl+C
  process_clipboard_chords(text, store);
  EXPECT_EQ(clipboard, "caf\xC3\xA9");   // Latin-1 goes out as UTF-8
  EXPECT_EQ(store, "caf\xE9");

  clipboard = "e\xCC\x81t\xC3\xA9";       // e + combining acute, é
  text = "old";
  keys({47}, {scCtrl});   // Ctrl+V replaces the whole text
  process_clipboard_chords(text, store);
  EXPECT_EQ(text, "\xE9t\xE9");

  clipboard.clear();       // empty clipboard: the last text inside the program
  text = "other";
  keys({scInsert}, {scShift});
  process_clipboard_chords(text, store);
  EXPECT_EQ(text, "\xE9t\xE9");

  LogCapture log;          // invalid UTF-8 is logged and pasted as it came
  clipboard = "bad\xC0\x80";
  keys({47}, {scCtrl});
  process_clipboard_chords(text, store);
  EXPECT_EQ(text, "bad\xC0\x80");
  EXPECT_TRUE(log.contains("utf8_length(bad\xC0\x80) failed"));

  text = "kept";           // no chord: nothing changes
  keys({47});
  process_clipboard_chords(text, store);
  EXPECT_EQ(text, "kept");
}

TEST(Latin1ToUtf8, EachByteIsItsCodePoint) {
  EXPECT_EQ(latin1_to_utf8(""), "");
  EXPECT_EQ(latin1_to_utf8("A\x7F\x80\xFF"), "A\x7F\xC2\x80\xC3\xBF");
}

}  // namespace
