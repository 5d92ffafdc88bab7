#include "core/paths.h"

#include <cctype>
#include <vector>

#include "core/os.h"

std::string orig_dir;

namespace {

bool is_sep(char ch) { return ch == '/' || ch == '\\'; }

// Length of the root part: 3 for a drive root ("C:/", "c:\"), 1 for a
// leading separator, else 0.
size_t root_length(const std::string& path) {
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      is_sep(path[2]))
    return 3;
  if (!path.empty() && is_sep(path[0])) return 1;
  return 0;
}

std::string with_slashes(std::string path) {
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

// Drops trailing separators down to, not into, the root.
void strip_trailing(std::string& path) {
  size_t keep = root_length(path);
  while (path.size() > keep && is_sep(path.back())) path.pop_back();
}

// A base that already ends in a separator (the root "/") gets no second one.
std::string join(const std::string& base, const std::string& rest) {
  if (!base.empty() && is_sep(base.back())) return base + rest;
  return base + "/" + rest;
}

size_t last_sep(const std::string& path) { return path.find_last_of("/\\"); }

std::string lowercase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace

std::string trimpath(const std::string& path) {
  std::string p = path;
  strip_trailing(p);
  size_t root = root_length(p);
  if (p.size() == root && root > 0) return "";
  size_t sep = last_sep(p);
  if (sep == std::string::npos) return p;
  return p.substr(sep + 1);
}

std::string trimfilename(const std::string& path) {
  std::string p = with_slashes(path);
  size_t sep = p.rfind('/');
  if (sep == std::string::npos) return "";
  size_t root = root_length(p);
  if (sep < root) return p.substr(0, root);
  p.resize(sep);
  strip_trailing(p);
  return p;
}

std::string trimextension(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  size_t sep = last_sep(path);
  // The first character after the separator cannot start an extension.
  long after = static_cast<long>(dot) - (sep == std::string::npos ? -1L : static_cast<long>(sep));
  if (after < 2) return path;
  return path.substr(0, dot);
}

std::string trim_trailing_slashes(const std::string& path) {
  std::string p = path;
  strip_trailing(p);
  return p;
}

std::string trim_path_root(const std::string& path) { return path.substr(root_length(path)); }

std::string absolute_path(const std::string& path) {
  if (root_length(path) > 0) return path;
  return join(os_get_cwd(), path);
}

std::string absolute_with_orig_path(const std::string& path, bool add_slash) {
  std::string result;
  if (root_length(path) > 0) {
    result = path;
  } else {
    // Before start-up records it, the start folder is still the current one;
    // joining onto "" would wrongly turn the path into one under the root.
    result = join(orig_dir.empty() ? os_get_cwd() : orig_dir, path);
  }
  if (add_slash && !result.empty() && !is_sep(result.back())) result += "/";
  return result;
}

std::string simplify_path(const std::string& path) {
  std::string p = with_slashes(path);
  size_t root = root_length(p);
  std::string prefix = p.substr(0, root);
  bool absolute = root > 0;

  std::vector<std::string> parts;
  size_t start = root;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    parts.push_back(p.substr(start, end - start));
    start = end + 1;
  }

  size_t i = 0;
  size_t leading_dotdots = 0;
  while (i < parts.size()) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") {
      parts.erase(parts.begin() + i);
    } else if (part == "..") {
      if (i == 0 && absolute) {
        parts.erase(parts.begin());  // nothing lies above the root
      } else if (i <= leading_dotdots) {
        ++leading_dotdots;
        ++i;
      } else {
        parts.erase(parts.begin() + (i - 1), parts.begin() + (i + 1));
        --i;
      }
    } else {
      ++i;
    }
  }

  std::string result = prefix;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) result += "/";
    result += parts[k];
  }
  if (result.empty()) return ".";
  return result;
}

std::string simplify_relative_path(const std::string& path, const std::string& base) {
  std::string simple = simplify_path(path);
  std::string folder = simplify_path(base.empty() ? os_get_cwd() : base);
  std::string lpath = lowercase(simple);
  std::string lbase = lowercase(folder);
  size_t n = 0;
  while (n < lpath.size() && n < lbase.size() && lpath[n] == lbase[n]) ++n;
  if (n != lbase.size()) return simple;
  if (n == lpath.size()) return ".";
  if (is_sep(simple[n])) return simple.substr(n + 1);
  if (n > 0 && is_sep(folder[n - 1])) return simple.substr(n);  // base is a root such as "/"
  return simple;  // the base is only a prefix of a longer name
}

const char* filename_part(const char* text) {
  const char* part = text;
  for (const char* p = text; *p; ++p)
    if (is_sep(*p)) part = p + 1;
  return part;
}
