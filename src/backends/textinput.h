// Typed text of text fields and their copy and paste chords. The text is
// gathered once per tick by setkeys (update_inputtext) so that it can be
// recorded and replayed like keys; getinputtext (core/needs_backends.h)
// reads it. Two sources: the back end's native text input, and characters
// derived from key presses with a fixed US layout.
#pragma once
#include <cstdint>
#include <string>

// Whether the previous getinputtext found text input not enabled.
extern int32_t text_warned;

// The text derived from this tick's key presses (real keys, default repeat),
// appended in scancode order.
std::string keys_to_inputtext();
// Shift+Insert or Ctrl+V pressed this tick.
bool paste_keychord();
// The chords of a text field, every frame: copy puts `text` on the clipboard
// (and in `store`); paste replaces `text` with the clipboard's text, or with
// `store` when the clipboard is empty.
void process_clipboard_chords(std::string& text, std::string& store);
// Each byte as the UTF-8 form of the code point of the same value.
std::string latin1_to_utf8(const std::string& text);

