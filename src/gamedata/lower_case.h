// Lower-casing of lump names and prefixes, shared by the game-opening files.
#pragma once
#include <string>

// A to Z become a to z; every other byte is kept, so a name means the same
// whatever the locale.
inline std::string lower_case_ascii(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return text;
}
