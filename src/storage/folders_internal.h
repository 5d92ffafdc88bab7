// Shared by the folders_*.cpp and lumpfile files only.
#pragma once
#include <string>

namespace folders_detail {

// A to Z become a to z; every other byte (bytes from 128 up included) is
// kept, so a name means the same whatever the locale.
inline std::string lowercase_ascii(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return text;
}

// dir + "/" + name; an empty dir is the current folder, so the name alone
// (never "/" + name, which would be the root).
inline std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  if (last == '/' || last == '\\') return dir + name;
  return dir + "/" + name;
}

// The folder text with every "\" read as "/", as the standard library wants it.
inline std::string native(const std::string& path) {
  std::string out = path;
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

}  // namespace folders_detail
