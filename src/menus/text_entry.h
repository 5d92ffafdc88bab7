// Per-tick text editors that screens call from their own loops: a short
// field typed at its end, and a field or multi-line text with a cursor.
#pragma once
#include <string>

// The clipboard string shared by every stredit.
extern std::string text_editor_clipboard;

// Backspace and Delete (with Ctrl or Alt: whole words) on the text before
// and after a cursor.
void text_delete_keys(std::string& before, std::string& after);
// Edits text with this tick's typing and the editing keys; returns the
// wrapped line holding the cursor (0 for a single-line field). cursor is
// the number of characters before it; negative means the end.
int stredit(std::string& text, int& cursor, int max_length, int lines = 1, int wrap_chars = 1);
