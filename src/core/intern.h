// One shared copy of every distinct name, so that names (tree-document node
// names, slice property names) compare equal exactly when their pointers do.
#pragma once
#include <string>

// The interned copy of text; a null text counts as the empty text. Interned
// copies live until destroy_interned_strings.
const char* intern_string(const char* text);
inline const char* intern_string(const std::string& text) { return intern_string(text.c_str()); }

// Builds the two tables behind intern_string (start-up). intern_string builds
// them itself when it is called first, so code run before start-up still works.
void init_interned_strings();
// Frees every interned copy (shutdown, and between tests).
void destroy_interned_strings();
