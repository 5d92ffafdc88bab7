// Path text: extensions, separators, roots, and the checks on paths that a
// game hands in.
#include <string>
#include <string_view>

#include "core/paths.h"
#include "storage/folders.h"

namespace {
bool is_sep(char ch) { return ch == '/' || ch == '\\'; }
}  // namespace

std::string justextension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  size_t sep = path.find_last_of("/\\");
  // Only a dot at least two characters after the last separator starts an
  // extension, so ".txt" and "a/.txt" are names without one.
  long long sep_pos = sep == std::string::npos ? -1 : (long long)sep;
  if ((long long)dot < sep_pos + 2) return "";
  return path.substr(dot + 1);
}

std::string normalize_path(const std::string& path) {
  std::string out = path;
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

std::string add_trailing_slash(const std::string& path) {
  if (path.empty() || is_sep(path.back())) return path;
  return path + "/";
}

std::string get_drive_root(const std::string& path) {
  if (path.size() < 3) return "";
  char c = path[0];
  bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (letter && path[1] == ':' && is_sep(path[2])) return path.substr(0, 3);
  return "";
}

std::string get_path_root(const std::string& path) {
  std::string drive = get_drive_root(path);
  if (!drive.empty()) return drive;
  if (!path.empty() && is_sep(path[0])) return path.substr(0, 1);
  return "";
}

std::string ancestor_dir(const std::string& dir, int levels) {
  std::string path = dir + "/";
  for (int i = 0; i < levels; ++i) path += "../";
  return add_trailing_slash(simplify_path(path));
}

std::string fixfilename(const std::string& name) {
  std::string out;
  for (char ch : name) {
    unsigned char b = (unsigned char)ch;
    if (std::string_view("/\\:*?[]<>").find(ch) != std::string_view::npos) continue;
    if (b < 32 || b > 127) continue;
    out += ch;
  }
  return out;
}

std::string find_relative_file(const std::string& path) {
  if ((!path.empty() && is_sep(path[0])) || !get_drive_root(path).empty())
    return "Absolute path not allowed: " + path;
  std::string cleaned = simplify_path(path);
  // Game data may only reach into its own folder: a path that still climbs
  // out after cleaning would let a script read or list anything on disk.
  if (cleaned == ".." || cleaned.starts_with("../"))
    return "Path leaving its folder not allowed: " + path;
  if (fileisreadable(cleaned) || isdir(cleaned)) return cleaned;
  return "Can't find " + cleaned;
}
