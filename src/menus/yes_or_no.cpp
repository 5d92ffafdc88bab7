// Captions of boolean settings.
#include "core/needs_menus.h"

std::string yes_or_no_text(int flag, const std::string& true_text, const std::string& false_text) {
  return flag != 0 ? true_text : false_text;
}
