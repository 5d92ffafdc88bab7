// Markup that draws a text as a key button.
#include <string>

#include "core/needs_backends.h"

std::string bind_key_markup(const std::string& text, int code) {
  return "${KB" + std::to_string(code) + "}" + text + "${KB-1}";
}

std::string bind_key_markup_if(int code, const std::string& text) {
  // Without a text only the opening code is given: the caller's following
  // text then carries the key-button colour until its own end code.
  if (text.empty()) return "${KB" + std::to_string(code) + "}";
  return bind_key_markup(text, code);
}
